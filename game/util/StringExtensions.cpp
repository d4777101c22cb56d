/*
 * Splits texts at their first underscore and turns integers into decimal text. Numbers from 0 to
 * 199 come from one table that ToStringLookup and CachedText share; for other numbers the first
 * formats anew and the second throws.
 */
#include "game/util/StringExtensions.h"

#include <charconv>

namespace {

std::string FormatDecimal(int32_t value) {
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;  // 16 characters always hold a 32-bit number
    return std::string(buffer, end);
}

}  // namespace

// A function-local static is initialised once even when several threads arrive together, so no
// caller sees a half-filled table.
const std::array<std::string, StringExtensions::_top + 1>& StringExtensions::Cache() {
    static const std::array<std::string, _top + 1> _cache = [] {
        std::array<std::string, _top + 1> texts;
        for (int32_t i = 0; i <= _top; ++i) texts[static_cast<size_t>(i)] = FormatDecimal(i);
        return texts;
    }();
    return _cache;
}

std::string StringExtensions::GetPrefix(std::optional<std::string_view> value) {
    if (!value || value->empty()) return {};
    const size_t underscore = value->find('_');
    if (underscore == std::string_view::npos) return {};
    // A leading underscore gives an empty prefix: in "_AB" it is found at 0.
    return std::string(value->substr(0, underscore));
}

std::string StringExtensions::GetContent(std::optional<std::string_view> value) {
    if (!value || value->empty()) return {};
    const size_t underscore = value->find('_');
    if (underscore == std::string_view::npos) return {};
    // Cannot start past the end: for "AB_" the start is 3, the text's length, and substr gives an
    // empty view.
    return std::string(value->substr(underscore + 1));
}

std::string StringExtensions::ToStringLookup(int32_t value) {
    if (value >= 0 && value <= _top) return Cache()[static_cast<size_t>(value)];
    return FormatDecimal(value);
}

const std::string& StringExtensions::CachedText(int32_t value) {
    if (value < 0 || value > _top)
        throw std::out_of_range("no cached text for " + FormatDecimal(value) + " (only 0.." +
                                FormatDecimal(_top) + ")");
    return Cache()[static_cast<size_t>(value)];
}
