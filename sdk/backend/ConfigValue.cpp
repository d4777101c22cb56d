/*
 * Reads a value as a whole number or a text by trying each type it may hold; an empty one gives 0
 * or "".
 */
#include "sdk/backend/ConfigValue.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace sdk::backend {

int64_t ConfigValue::LongValue() const {
    if (auto* i = std::get_if<int64_t>(&value)) return *i;
    if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    if (auto* d = std::get_if<double>(&value)) {
        // Casting a double outside the int64_t range is undefined, so NaN, infinities and anything
        // close to the limit of about 9.22e18 give 0.
        if (!std::isfinite(*d) || *d >= 9.2e18 || *d <= -9.2e18) return 0;
        return static_cast<int64_t>(*d);
    }
    if (auto* s = std::get_if<std::string>(&value)) {
        int64_t out = 0;
        auto [ptr, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must parse: "12" gives 12, while "12a" and "3.5" give 0.
        return ec == std::errc() && ptr == s->data() + s->size() ? out : 0;
    }
    return 0;
}

std::string ConfigValue::StringValue() const {
    if (auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&value)) return std::to_string(*d);
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    return "";
}

}  // namespace sdk::backend
