/*
 * Checks that JsonExcerpt keeps short values whole and cuts longer ones at 60 characters plus
 * three dots, and that TextExcerpt counts bytes without splitting a character.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/data/JsonExcerpt.h"

namespace {

TEST(JsonExcerpt, ShortValuesAreQuotedWholeAndLongOnesCutAtACharacter) {
    // The array comes to 83 characters, well over the limit of 60.
    std::string ones = "[1";
    for (int i = 0; i < 40; ++i) ones += ",1";
    ones += "]";
    struct {
        std::string json, excerpt;
    } const cases[] = {
        {"5", "5"},
        {R"("abc")", R"("abc")"},
        {R"([1,[2,{"a":null}]])", R"([1,[2,{"a":null}]])"},
        {R"({"a":true,"b":"x"})", R"({"a":true,"b":"x"})"},
        {ones, ones.substr(0, 60) + "..."},
        {"\"" + std::string(200, 'y') + "\"", "\"" + std::string(59, 'y') + "..."},
        {std::string(5000, '[') + std::string(5000, ']'), std::string(60, '[') + "..."},
    };
    for (const auto& c : cases) {
        // One input is 10000 brackets long, so the trace shows just its beginning.
        SCOPED_TRACE(c.json.substr(0, 80));
        EXPECT_EQ(engine::JsonExcerpt(nlohmann::json::parse(c.json)), c.excerpt);
        EXPECT_EQ(engine::JsonExcerpt(nlohmann::ordered_json::parse(c.json)), c.excerpt);
    }
    // Two-byte characters: the cut never splits one.
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";
    // A limit of 25 bytes falls inside the thirteenth two-byte character, so the cut moves back to
    // 24.
    std::string cut = engine::TextExcerpt(accents, 25);
    EXPECT_EQ(cut, accents.substr(0, 24) + "...");
    EXPECT_EQ(engine::TextExcerpt("short"), "short");
    // dump() throws on invalid UTF-8, so getting text back shows that the excerpt did not end in
    // half a character.
    EXPECT_FALSE(nlohmann::json(engine::JsonExcerpt(nlohmann::json(accents), 25)).dump().empty());
}

}  // namespace
