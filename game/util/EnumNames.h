#pragma once
#include <charconv>
#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

// One member of an enumeration: its name as written in code and its value.
template <class E>
struct EnumMember {
    std::string_view name;
    E value;
};

// The member names of an enumeration, for parsing it from text. C++ cannot list an enumeration's
// members, so each enumeration that is read from text says them once, next to its declaration:
//
//   template <>
//   struct EnumNames<BOX_ACTION> {
//       static constexpr std::string_view TYPE_NAME = "BOX_ACTION";
//       static constexpr EnumMember<BOX_ACTION> MEMBERS[] = {
//           {"OPEN_CAP", BOX_ACTION::OPEN_CAP}, {"WARNING", BOX_ACTION::WARNING}, {"TURN_OFF", BOX_ACTION::TURN_OFF}};
//   };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    { EnumNames<E>::TYPE_NAME } -> std::convertible_to<std::string_view>;
    std::span<const EnumMember<E>>(EnumNames<E>::MEMBERS);
};

namespace enum_text_detail {

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

constexpr std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool Equal(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ignoreCase ? Lower(a[i]) != Lower(b[i]) : a[i] != b[i]) return false;
    return true;
}

}  // namespace enum_text_detail

// All members of E, in declaration order.
template <NamedEnum E>
constexpr std::span<const EnumMember<E>> EnumMembers() {
    return std::span<const EnumMember<E>>(EnumNames<E>::MEMBERS);
}

// The name of the first member with this value; empty when no member has it.
template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
    for (const auto& member : EnumMembers<E>())
        if (member.value == value) return member.name;
    return {};
}

// Parses an enumeration value from text, the usual way enumerations are written in data:
// - a member name ("WARNING"), matched ignoring ASCII letter case when asked;
// - several names separated by commas ("READ, WRITE"), whose values are combined with bitwise or;
// - a decimal number with an optional sign ("2", "-1"), which gives that value even when no member has it,
//   as long as it fits the enumeration's underlying type.
// Blanks around the text and around each name are ignored. Anything else (an empty text, an unknown name,
// an empty name between commas, a number out of range) gives nullopt.
template <NamedEnum E>
constexpr std::optional<E> TryParseEnum(std::string_view text, bool ignoreCase) {
    using U = std::underlying_type_t<E>;
    using namespace enum_text_detail;
    text = Trim(text);
    if (text.empty()) return std::nullopt;

    const char first = text.front();
    if ((first >= '0' && first <= '9') || first == '-' || first == '+') {
        // from_chars takes a leading '-' but no '+'.
        const std::string_view digits = first == '+' ? text.substr(1) : text;
        if (digits.empty() || digits.front() == '+' || (first == '+' && digits.front() == '-')) return std::nullopt;
        long long number = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        if constexpr (std::is_signed_v<U>) {
            if (number < static_cast<long long>(std::numeric_limits<U>::min()) ||
                number > static_cast<long long>(std::numeric_limits<U>::max()))
                return std::nullopt;
        } else {
            if (number < 0 || static_cast<unsigned long long>(number) > std::numeric_limits<U>::max())
                return std::nullopt;
        }
        return static_cast<E>(static_cast<U>(number));
    }

    U combined = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view name = Trim(text.substr(0, comma));
        if (name.empty()) return std::nullopt;
        bool found = false;
        for (const auto& member : EnumMembers<E>())
            if (Equal(member.name, name, ignoreCase)) {
                combined = static_cast<U>(combined | static_cast<U>(member.value));
                found = true;
                break;
            }
        if (!found) return std::nullopt;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return static_cast<E>(combined);
}
