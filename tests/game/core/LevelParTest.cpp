// A win's stars against the level's par, and the best kept per level in the preference store.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/store/PreferenceStore.h"
#include "game/core/LevelPar.h"
#include "game/core/StarRecord.h"
#include "support/EngineTest.h"

namespace {

// A par in the file wins over the number of solution steps, which counts only when par is absent.
// A par that is present but bad is refused even beside a usable solution, as the case with "3" as
// text shows.
TEST(LevelPar, ReadFromTheLevelFileOrCountedFromItsSolution) {
    const std::string step = R"({"clip": "Strap1/Clip", "buckle": "Buckle1"})";
    struct Case {
        const char* what;
        std::string text;
        // Zero is free to mark a refusal because a par of 0 is itself refused.
        int par;  // 0: refused
    } cases[] = {
        {"par given", R"({"objects": [], "par": 3, "solution": [)" + step + "]}", 3},
        {"par beside a longer solution", R"({"par": 2, "solution": [)" + step + "," + step + "," + step + "]}", 2},
        {"no par: the solution's steps", R"({"solution": [)" + step + "," + step + "]}", 2},
        {"par a text", R"({"par": "3", "solution": [)" + step + "]}", 0},
        {"par a fraction", R"({"par": 2.5})", 0},
        {"par zero", R"({"par": 0})", 0},
        {"par negative", R"({"par": -1})", 0},
        {"neither", R"({"objects": []})", 0},
        {"an empty solution", R"({"solution": []})", 0},
        {"not a scene", "[1, 2]", 0},
        {"not JSON", "{par: 3", 0},
    };
    for (const Case& c : cases) {
        std::string error;
        // The file name is passed so that the error can name the level at fault, which is checked
        // for every refusal.
        auto par = LevelPar::FromText(c.text, "level07.json", error);
        if (c.par) {
            EXPECT_EQ(par, c.par) << c.what;
        } else {
            EXPECT_FALSE(par) << c.what;
            EXPECT_NE(error.find("level07.json"), std::string::npos) << c.what << ": " << error;
        }
    }
}

TEST(LevelPar, ThreeStarsAtParTwoAtOneStrapMoreOneBeyond) {
    struct Case {
        int straps, par, stars;
    } cases[] = {{2, 2, 3}, {1, 2, 3}, {3, 2, 2}, {4, 2, 1}, {6, 2, 1}, {1, 1, 3}, {2, 1, 2}, {3, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelPar::Stars(c.straps, c.par), c.stars) << c.straps << " straps at par " << c.par;
}

class StarRecordTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PreferenceStore::Get().Open(tempDir.string());
    }
    // A file that does not exist gives an empty text, so the check that a win writes nothing also
    // holds before the first save.
    std::string FileText() {
        std::ifstream in(tempDir / "prefs.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(StarRecordTest, TheBestPerLevelIsKeptUnderItsOwnKeyAndWrittenWithTheNextSave) {
    EXPECT_EQ(StarRecord::Best(4), 0) << "never won";
    // Record returns true only when the best improves; an equal result returns false as well as a
    // worse one.
    EXPECT_TRUE(StarRecord::Record(4, 1));
    EXPECT_TRUE(StarRecord::Record(4, 2));
    EXPECT_FALSE(StarRecord::Record(4, 1)) << "a worse win keeps the best";
    EXPECT_FALSE(StarRecord::Record(4, 2));
    EXPECT_TRUE(StarRecord::Record(12, 3));
    EXPECT_EQ(StarRecord::Best(4), 2);
    EXPECT_EQ(StarRecord::Best(12), 3);
    EXPECT_EQ(StarRecord::Best(5), 0);
    EXPECT_EQ(FileText().find(StarRecord::KEY), std::string::npos) << "a win writes nothing by itself";

    auto& store = engine::PreferenceStore::Get();
    ASSERT_TRUE(store.Save());
    // Opening again replaces what is in memory, so the values below must come from the file.
    store.Open(tempDir.string());
    EXPECT_EQ(StarRecord::Best(4), 2) << "read back from the file";
    EXPECT_EQ(StarRecord::Best(12), 3);
    EXPECT_FALSE(store.HasKey("GameData")) << "the saved record is not touched";
}

TEST_F(StarRecordTest, AnUnreadableEntryIsReadAsEmptyAndKeptAsideBeforeItIsReplaced) {
    auto& store = engine::PreferenceStore::Get();
    // One bad part spoils the entry: 7 is more stars than a win can earn, "x" is no level number,
    // and "2" is text where a number belongs.
    const std::string bad[] = {"not json", R"({"4": 7})", R"({"x": 2})", R"({"4": "2"})", "[3]"};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        // Removes the ".bad" copy left by the previous round, so each round checks its own.
        store.DeleteAll();
        store.SetString(StarRecord::KEY, text);
        EXPECT_EQ(StarRecord::Best(4), 0);
        EXPECT_TRUE(StarRecord::Record(4, 2));
        EXPECT_EQ(StarRecord::Best(4), 2);
        EXPECT_EQ(store.GetString(std::string(StarRecord::KEY) + ".bad"), text) << "nothing is lost";
    }
    // A number where the entry should be text is kept too.
    store.DeleteAll();
    // The copy is kept as text, so the number 3 comes back as "3".
    store.SetInt(StarRecord::KEY, 3);
    EXPECT_TRUE(StarRecord::Record(1, 3));
    EXPECT_EQ(store.GetString(std::string(StarRecord::KEY) + ".bad"), "3");
}

}  // namespace
