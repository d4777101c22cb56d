#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/util/EnumNames.h"

// Small conversions between texts, enumerations and numbers.
//
// Texts are taken as std::optional<std::string_view>: a std::string, a string literal or a string_view
// can be passed directly, and std::nullopt stands for a missing text.
class StringExtensions {
public:
    StringExtensions() = delete;

    // The member of T that `value` names (ignoring letter case; comma-separated names combine; a decimal
    // number gives that value). When that parse fails for any reason, the member "NONE" of T. For a T
    // without a member named "NONE" the fallback fails too and std::invalid_argument is thrown.
    template <NamedEnum T>
    static T ToEnum(std::optional<std::string_view> value) {
        if (value)
            if (auto parsed = TryParseEnum<T>(*value, true)) return *parsed;
        if (auto none = TryParseEnum<T>("NONE", true)) return *none;
        throw std::invalid_argument("Requested value 'NONE' was not found in " +
                                    std::string(EnumNames<T>::TYPE_NAME) + " (falling back from '" +
                                    std::string(value.value_or("")) + "')");
    }

    // True when ToEnum<T>(value) gives a member other than "NONE"; false for texts that name "NONE"
    // and for texts that fall back to it. Throws as ToEnum does for a T without "NONE".
    template <NamedEnum T>
    static bool IsEnum(std::optional<std::string_view> value) {
        const T result = ToEnum<T>(value);
        const auto none = TryParseEnum<T>("NONE", true);
        return !none || result != *none;
    }

    // "AB_CD" -> "AB": the part before the first underscore; empty when there is none or the text is
    // empty or missing.
    static std::string GetPrefix(std::optional<std::string_view> value);
    // "AB_CD_EF" -> "CD_EF": the part after the first underscore; empty when there is none or the text is
    // empty or missing.
    static std::string GetContent(std::optional<std::string_view> value);

    // The decimal text of `value` ("-" for negatives, no group separators, independent of the locale).
    // For 0..199 the text is copied from a table made once at first use, so no formatting happens and,
    // as these texts fit the string's inline buffer, nothing is allocated.
    //
    // This returns by value on purpose: a reference would have to point somewhere for values outside the
    // table too, and a per-thread scratch string would be overwritten by the next call while the caller
    // may still hold it. CachedText gives the shared table entry itself.
    static std::string ToStringLookup(int32_t value);

    // The table entry for 0..199: the same string object on every call, alive for the whole program.
    // Throws std::out_of_range for any other value.
    static const std::string& CachedText(int32_t value);

private:
    static constexpr int32_t _top = 199;
    static const std::array<std::string, _top + 1>& Cache();
};
