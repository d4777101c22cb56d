/*
 * Checks the string helpers: splitting at an underscore, turning numbers into text with a table
 * for 0 to 199, and parsing enumerations from names or numbers. Two local enumerations get their
 * own name tables, which the parser reads, while BOX_ACTION serves as the one without a NONE
 * member. That member decides what happens to text that does not parse: with it the result falls
 * back to NONE, without it the call throws. Missing text is passed as an empty optional and is
 * tested beside the empty string.
 */
#include <climits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/util/BoxActionConfig.h"
#include "game/util/StringExtensions.h"

namespace {

// The members are separate bits, so a combination gives a number that no member has: APPLE with
// PEAR is 1 | 2 = 3.
enum class Fruit : int { NONE = 0, APPLE = 1, PEAR = 2, PLUM = 4 };
// One unsigned byte underneath, so the valid numbers run from 0 to 255, and HIGH uses the top bit.
enum class Bits : uint8_t { NONE = 0, LOW = 1, HIGH = 128 };

}  // namespace

// A specialisation has to stand in a namespace that encloses its template, so the unnamed
// namespace is closed above and opened again below. It also has to come before the first use of
// the enumeration with the parser.
template <>
struct EnumNames<Fruit> {
    static constexpr std::string_view TYPE_NAME = "Fruit";
    static constexpr EnumMember<Fruit> MEMBERS[] = {
        {"NONE", Fruit::NONE}, {"APPLE", Fruit::APPLE}, {"PEAR", Fruit::PEAR}, {"PLUM", Fruit::PLUM}};
};

template <>
struct EnumNames<Bits> {
    // TYPE_NAME is the kind of name an error message quotes, and MEMBERS pairs each spelling with
    // its value. Both are constexpr, so a table can also be searched at compile time.
    static constexpr std::string_view TYPE_NAME = "Bits";
    static constexpr EnumMember<Bits> MEMBERS[] = {{"NONE", Bits::NONE}, {"LOW", Bits::LOW}, {"HIGH", Bits::HIGH}};
};

namespace {

// The underlying type is fixed as int, so every int is a valid Fruit, whether a member has that
// value or not.
Fruit F(int v) { return static_cast<Fruit>(v); }

struct SplitCase {
    // The case owns its text; an empty optional stands for missing text, which is not the same
    // input as "".
    std::optional<std::string> text;
    std::string prefix;
    std::string content;
};

TEST(StringExtensionsTest, PrefixAndContentSplitAtTheFirstUnderscore) {
    // Text without an underscore gives two empty parts, so "ABC" and "_" cannot be told apart by
    // the results. In "__" the second underscore already belongs to the content.
    const SplitCase cases[] = {
        {"AB_CD_EF", "AB", "CD_EF"},  // only the first underscore splits
        {"_X", "", "X"},
        {"X_", "X", ""},
        {"_", "", ""},
        {"__", "", "_"},
        {"ABC", "", ""},  // no underscore: nothing on either side
        {"", "", ""},
        {std::nullopt, "", ""},  // missing text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<missing>"));
        // The view points into the text held by the case, which outlives both calls.
        std::optional<std::string_view> text = c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        EXPECT_EQ(StringExtensions::GetPrefix(text), c.prefix);
        EXPECT_EQ(StringExtensions::GetContent(text), c.content);
    }
}

TEST(StringExtensionsTest, ToStringLookupServesTheTableAndFormatsEverythingElse) {
    for (int n = 0; n <= 199; ++n) ASSERT_EQ(StringExtensions::ToStringLookup(n), std::to_string(n));

    struct {
        int value;
        const char* text;
    } const fresh[] = {{200, "200"}, {-1, "-1"}, {1000000, "1000000"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    // 200 is the first number past the table, and INT_MIN is the one int whose sign cannot simply
    // be flipped, as its positive counterpart does not fit.
    for (const auto& c : fresh) EXPECT_EQ(StringExtensions::ToStringLookup(c.value), c.text);
}

TEST(StringExtensionsTest, CachedTextIsTheSameObjectOnEveryCall) {
    for (int n : {0, 199}) {
        const std::string& first = StringExtensions::CachedText(n);
        const std::string& second = StringExtensions::CachedText(n);
        // The addresses are compared, not the text: both calls must refer to one stored string. 0
        // and 199 are the two ends of the table.
        EXPECT_EQ(&first, &second) << n;
        EXPECT_EQ(first, std::to_string(n));
    }
    EXPECT_NE(&StringExtensions::CachedText(0), &StringExtensions::CachedText(1));
    // Outside the table there is no shared text to hand out.
    EXPECT_THROW(StringExtensions::CachedText(200), std::out_of_range);
    // Both sides are checked. ToStringLookup formats such numbers afresh, but a reference needs a
    // stored string behind it.
    EXPECT_THROW(StringExtensions::CachedText(-1), std::out_of_range);
}

struct EnumCase {
    std::optional<std::string> text;
    Fruit expected;
    bool isEnum;
};

TEST(StringExtensionsTest, ToEnumParsesNamesNumbersAndCombinationsWithNoneFallback) {
    // isEnum is true just where the result is something other than NONE, so a correctly spelt
    // "NONE" or "0" counts as false, like unknown text. In a list each part has to be a known
    // name: one bad or empty part drops the whole text, and nothing is kept of the valid names.
    const EnumCase cases[] = {
        {"APPLE", Fruit::APPLE, true},
        {"apple", Fruit::APPLE, true},  // letter case is ignored
        {"pEaR", Fruit::PEAR, true},
        {"  plum ", Fruit::PLUM, true},  // blanks around the text
        {"APPLE,PEAR", F(3), true},       // names combine
        {"apple , plum", F(5), true},
        {"2", Fruit::PEAR, true},  // a number gives that value
        {"+4", Fruit::PLUM, true},
        {"7", F(7), true},    // even one no member has
        {"-1", F(-1), true},  // negative numbers fit a signed enumeration
        {"0", Fruit::NONE, false},
        {"NONE", Fruit::NONE, false},
        {"none", Fruit::NONE, false},
        {"banana", Fruit::NONE, false},  // unknown name falls back
        {"APPLE,banana", Fruit::NONE, false},
        {"APPLE,,PEAR", Fruit::NONE, false},
        {"APPLE,", Fruit::NONE, false},
        {"1x", Fruit::NONE, false},
        {"--1", Fruit::NONE, false},
        {"+-1", Fruit::NONE, false},
        {"-", Fruit::NONE, false},
        {"99999999999", Fruit::NONE, false},  // does not fit int
        {"APPLE_", Fruit::NONE, false},
        {"", Fruit::NONE, false},
        {"   ", Fruit::NONE, false},
        {std::nullopt, Fruit::NONE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<missing>"));
        std::optional<std::string_view> text = c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        EXPECT_EQ(StringExtensions::ToEnum<Fruit>(text), c.expected);
        EXPECT_EQ(StringExtensions::IsEnum<Fruit>(text), c.isEnum);
    }
}

TEST(StringExtensionsTest, NumbersMustFitTheUnderlyingType) {
    EXPECT_EQ(StringExtensions::ToEnum<Bits>("255"), static_cast<Bits>(255));
    // Combined as bits: 1 | 128 = 129.
    EXPECT_EQ(StringExtensions::ToEnum<Bits>("low,HIGH"), static_cast<Bits>(129));
    EXPECT_EQ(StringExtensions::ToEnum<Bits>("256"), Bits::NONE);
    // Cut to eight bits, -1 would become 255, so NONE shows that the range is checked before the
    // conversion. 256 would be cut to 0, which is NONE anyway.
    EXPECT_EQ(StringExtensions::ToEnum<Bits>("-1"), Bits::NONE);
}

TEST(StringExtensionsTest, EnumWithoutNoneThrowsWhenTheTextMisses) {
    EXPECT_EQ(StringExtensions::ToEnum<BOX_ACTION>("turn_off"), BOX_ACTION::TURN_OFF);
    EXPECT_TRUE(StringExtensions::IsEnum<BOX_ACTION>("Warning"));
    EXPECT_EQ(StringExtensions::ToEnum<BOX_ACTION>("1"), BOX_ACTION::WARNING);

    // "OPEN" is only the beginning of OPEN_CAP, and a partial name does not match. Empty and
    // missing text end the same way as a wrong name.
    for (std::optional<std::string_view> text : {std::optional<std::string_view>("OPEN"),
                                                  std::optional<std::string_view>(""),
                                                  std::optional<std::string_view>(std::nullopt)}) {
        try {
            StringExtensions::ToEnum<BOX_ACTION>(text);
            ADD_FAILURE() << "no error for '" << text.value_or("<missing>") << "'";
        } catch (const std::invalid_argument& e) {
            // The message complains about the missing NONE, since it is the fallback that fails,
            // and names the enumeration.
            EXPECT_NE(std::string(e.what()).find("'NONE' was not found in BOX_ACTION"), std::string::npos) << e.what();
        }
        // IsEnum throws here as well instead of answering false, so callers must be ready for that
        // with an enumeration that lacks NONE.
        EXPECT_THROW(StringExtensions::IsEnum<BOX_ACTION>(text), std::invalid_argument);
    }
}

TEST(StringExtensionsTest, EnumNameFindsTheFirstMemberWithTheValue) {
    EXPECT_EQ(EnumName(BOX_ACTION::WARNING), "WARNING");
    // A value that no member has gives empty text, not its number and not an exception.
    EXPECT_EQ(EnumName(static_cast<BOX_ACTION>(9)), "");
    // The table is usable at compile time.
    static_assert(TryParseEnum<BOX_ACTION>("open_cap", true) == BOX_ACTION::OPEN_CAP);
    // The second argument says whether letter case is ignored. TryParseEnum reports a miss as an
    // empty optional, so it needs no NONE member.
    static_assert(!TryParseEnum<BOX_ACTION>("open_cap", false).has_value());
}

}  // namespace
