/*
 * Reads an Int2 from JSON, leaving `out` unchanged when any member is refused.
 */
#include "game/util/Int2.h"

#include "game/util/MemberReader.h"

bool ReadValue(const nlohmann::json& j, Int2& out, engine::BindContext& ctx) {
    return ReadNamedMembers<Int2, int>(j, out, ctx, {{"x", &Int2::x}, {"y", &Int2::y}});
}
