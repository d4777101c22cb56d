/*
 * Draws a number between two ends, sorted first so that 5 and 2 give 2 to 5, and reads them from
 * JSON.
 */
#include "game/util/RandomValue.h"

#include <algorithm>

#include "engine/app/Random.h"
#include "game/util/MemberReader.h"

float RandomValue::GetValue() const { return engine::Random::Range(std::min(min, max), std::max(min, max)); }

bool ReadValue(const nlohmann::json& j, RandomValue& out, engine::BindContext& ctx) {
    return ReadNamedMembers<RandomValue, float>(j, out, ctx, {{"min", &RandomValue::min}, {"max", &RandomValue::max}});
}
