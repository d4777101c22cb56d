/*
 * Checks the stored player record at two levels: reading and writing its JSON text alone, then the
 * game manager loading, repairing and saving it through the preference store. The GameDataTest
 * cases call FromJson and ToJson directly. The GameManagerTest cases that need a stored record put
 * it in the store before the manager starts, then run frames, because Start and the disk write
 * happen there. Results are read from the manager's Data, the store, a second store opened on the
 * same folder, captured log lines and the trace. The last cases cover ad pacing, child removal and
 * graphics settings.
 */
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Screen.h"
#include "engine/app/Trace.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PreferenceStore.h"
#include "game/ads/AdManager.h"
#include "game/core/Database.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/MainSceneFixture.h"
#include "game/core/SceneNumbers.h"

namespace {

// Compared as a whole string with both ToJson and the text on disk, so member order, spacing and
// every default count. A new member in the record or a changed default must be changed here too.
const std::string NEW_RECORD =
    R"({"Money":0,"Level":1,"Name":"Player","LevelDifficult":1,"CurrentTheme":1,"SceneUnlockIndex":0,"Sound":1,"Vibrate":1,"HighPerformance":1})";

class GameManagerTest : public MainSceneTest {
protected:
    // Starts the game manager (its Start runs on the first frame).
    GameManager* StartManager() {
        // Start reads the record during the frame below, so a test that wants a stored record, a
        // log capture or an ad component in place must set it up before calling this.
        GameManager* gm = GameManager::Instance();
        Frames(1);
        return gm;
    }
    // The store as written to disk.
    std::string StoredText() {
        engine::PreferenceStore fresh;
        fresh.Open((tempDir / "data").string());
        return fresh.GetString(Database::KEY, "<none>");
    }
    // With no field given, every line of that event counts. Otherwise the member must equal the
    // value as a JSON string, so a number or a boolean in the trace does not match its text form.
    int Count(const std::string& event, const std::string& field = "", const std::string& value = "") {
        int n = 0;
        for (auto& e : trace)
            if (e["event"] == event && (field.empty() || e[field] == value)) ++n;
        return n;
    }
};

}  // namespace

TEST(GameDataTest, NewRecordHasTheExactStoredForm) { EXPECT_EQ(GameData{}.ToJson(), NEW_RECORD); }

TEST(GameDataTest, ReadingRules) {
    std::string error;
    // Unknown members are ignored, missing ones keep their new-record values.
    auto extra = GameData::FromJson(R"({"Level":7,"Gems":12,"Money":3})", error);
    // ASSERT rather than EXPECT, because the result is dereferenced right after and an empty one
    // must end the test here.
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->Level, 7);
    EXPECT_EQ(extra->Money, 3);
    EXPECT_EQ(extra->Name, "Player");
    EXPECT_EQ(extra->HighPerformance, 1);

    auto noLevel = GameData::FromJson(R"({"Money":5,"Name":"Ann"})", error);
    ASSERT_TRUE(noLevel);
    EXPECT_EQ(noLevel->Level, 1);
    EXPECT_EQ(noLevel->Name, "Ann");

    // A null name stays null when written back.
    auto nullName = GameData::FromJson(R"({"Name":null})", error);
    ASSERT_TRUE(nullName);
    // Name can be empty, unlike the numeric members. An explicit null empties it, while a missing
    // Name leaves "Player" as in the first case above.
    EXPECT_FALSE(nullName->Name);
    EXPECT_NE(nullName->ToJson().find(R"("Name":null)"), std::string::npos);
}

TEST(GameDataTest, TextsThatAreNotARecordAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // Refusal is for the text as a whole. The second case has a readable Level of 3 but no closing
    // brace, and nothing is taken from it; the last two are valid JSON but not objects.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"Level\":3", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {"\"Level\"", "not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(GameData::FromJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}

// One bad member costs that member only; the level survives in any numeric form.
TEST(GameDataTest, MembersThatDoNotReadTakeTheirNewRecordValuesAndAreNamed) {
    // A Level too large for an int stops at this value, while Money in the same situation goes
    // back to 0.
    constexpr int TOP = std::numeric_limits<int>::max();
    struct Case {
        const char* text;
        int level;
        int money;
        const char* problem;  // "" when the text reads whole
    };
    // Level is read leniently: text with spaces around the number works, and fractions are cut
    // toward zero, so -7.5 gives -7 and not -8. The whole text must be a number, so "7 levels"
    // falls back to 1. Money is strict: 2.5 is refused rather than cut to 2, and 2147483648, one
    // above the largest int, gives 0. Negative money is accepted.
    const Case cases[] = {
        {R"({"Level":4.0})", 4, 0, ""},
        {R"({"Level":"7"})", 7, 0, ""},
        {R"({"Level":" 7 "})", 7, 0, ""},
        {R"({"Level":7.5})", 7, 0, ""},
        {R"({"Level":"7.5"})", 7, 0, ""},
        {R"({"Level":-7.5})", -7, 0, ""},
        {R"({"Level":1e300})", TOP, 0, "'Level' is out of range"},
        {R"({"Level":18446744073709551615})", TOP, 0, "'Level' is out of range"},
        {R"({"Level":"three"})", 1, 0, "'Level' is not a number"},
        {R"({"Level":"7 levels"})", 1, 0, "'Level' is not a number"},
        {R"({"Level":"0x10"})", 1, 0, "'Level' is not a number"},
        {R"({"Level":"inf"})", 1, 0, "'Level' is not a number"},
        {R"({"Level":""})", 1, 0, "'Level' is not a number"},
        {R"({"Level":true})", 1, 0, "'Level' is not a number"},
        {R"({"Level":[7]})", 1, 0, "'Level' is not a number"},
        {R"({"Money":2147483648,"Level":12})", 12, 0, "'Money' is out of range"},
        {R"({"Money":99999999999,"Level":12})", 12, 0, "'Money' is out of range"},
        {R"({"Money":2.5,"Level":12})", 12, 0, "'Money' is not a whole number"},
        {R"({"Money":-3,"Level":12,"Name":5})", 12, -3, "'Name' is not a string"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::vector<std::string> problems;
        // This overload separates two outcomes: error is for a text refused whole, and problems
        // gets one entry for each member that fell back or was limited.
        auto data = GameData::FromJson(c.text, error, problems);
        ASSERT_TRUE(data) << c.text << " -> " << error;
        EXPECT_EQ(data->Level, c.level) << c.text;
        EXPECT_EQ(data->Money, c.money) << c.text;
        if (*c.problem == '\0') {
            // The message after the check is built only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(problems.empty()) << c.text << " -> " << problems.front();
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.text;
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.text << " -> " << problems[0];
        }
    }
    // Several bad members: each named, each on its own default, the good ones kept.
    std::string error;
    std::vector<std::string> problems;
    // Sound and HighPerformance are 0 here because their defaults are 1, which shows they were
    // read and not defaulted. Level arrives as text and still gives 9.
    auto mixed = GameData::FromJson(
        R"({"Money":1e20,"Level":"9","Name":{},"Sound":0,"Vibrate":"x","HighPerformance":0})", error, problems);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->Level, 9);
    EXPECT_EQ(mixed->Money, 0);
    EXPECT_EQ(mixed->Name, "Player");
    EXPECT_EQ(mixed->Sound, 0);
    EXPECT_EQ(mixed->Vibrate, 1);
    EXPECT_EQ(mixed->HighPerformance, 0);
    // The size is asserted first because the three entries are then indexed, and their order is
    // part of the check.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("'Money'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("'Name'"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("'Vibrate'"), std::string::npos) << problems[2];
}

// The store holds no record, so the single frame run by StartManager must cover both making the
// default record and writing it to disk, with exactly one save traced.
TEST_F(GameManagerTest, FirstStartWritesTheNewRecord) {
    GameManager* gm = StartManager();
    EXPECT_TRUE(gm->GameInited);
    EXPECT_EQ(gm->Data, GameData{});
    EXPECT_EQ(StoredText(), NEW_RECORD);
    EXPECT_EQ(Count("save", "key", "GameData"), 1);
}

TEST_F(GameManagerTest, StoredRecordIsLoadedAndExtraMembersAreDroppedOnTheNextSave) {
    engine::PreferenceStore::Get().SetString("GameData", R"({"Money":4,"Level":9,"Legacy":{"x":1},"Vibrate":0})");
    GameManager* gm = StartManager();
    EXPECT_EQ(gm->Data.Level, 9);
    EXPECT_EQ(gm->Data.Money, 4);
    EXPECT_EQ(gm->Data.Vibrate, 0);
    EXPECT_EQ(Count("save"), 0);  // an existing record is not rewritten at start

    Database::SaveData();
    Frames(1);  // written by the end of the frame
    EXPECT_EQ(StoredText(),
              R"({"Money":4,"Level":9,"Name":"Player","LevelDifficult":1,"CurrentTheme":1,"SceneUnlockIndex":0,"Sound":1,"Vibrate":0,"HighPerformance":1})");
}

TEST_F(GameManagerTest, RecordWithoutLevelStartsOnLevelOne) {
    engine::PreferenceStore::Get().SetString("GameData", R"({"Money":2})");
    EXPECT_EQ(StartManager()->Data.Level, 1);
}

TEST_F(GameManagerTest, UnreadableRecordIsReplacedByANewOneWithAWarning) {
    // Neither the bare key nor the absent closing brace is valid JSON, so the 12 is not rescued
    // and the level goes back to 1.
    engine::PreferenceStore::Get().SetString("GameData", "{Level: 12");
    engine::LogCapture log;
    GameManager* gm = StartManager();
    EXPECT_EQ(gm->Data, GameData{});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"GameData\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not valid JSON"));
    EXPECT_EQ(StoredText(), NEW_RECORD);
    EXPECT_EQ(engine::PreferenceStore::Get().GetString("GameData.unreadable"), "{Level: 12") << "the old text is kept";
}

TEST_F(GameManagerTest, ARecordFileHoldingSomethingOddStillKeepsThePlayersRecord) {
    struct Case {
        const char* file;
        int level;               // the level the manager starts on
        const char* unreadable;  // what is kept under "GameData.unreadable" ("" when nothing)
    };
    // A bare number under the key is no record, so it is set aside as the text "5". A record
    // stored as an object is accepted just like one stored as text, and neighbours of other types
    // do not disturb it.
    for (const Case& c : {Case{R"({"GameData":5})", 1, "5"},
                          Case{R"({"GameData":{"Level":6},"Volume":0.5})", 6, ""},
                          Case{R"({"GameData":"{\"Level\":8}","Volume":0.5,"On":true})", 8, ""}}) {
        SCOPED_TRACE(c.file);
        // The file changes behind the open store, so the store has to be opened again to see it.
        // The temporary stream closes at the end of this statement, which puts the bytes on disk
        // before that.
        std::ofstream(tempDir / "data" / "prefs.json") << c.file;
        engine::PreferenceStore::Get().Open((tempDir / "data").string());
        // LoadData is called without a manager; if it gives nothing, value_or supplies a default
        // record with level 1.
        EXPECT_EQ(Database::LoadData().value_or(GameData{}).Level, c.level);
        EXPECT_EQ(engine::PreferenceStore::Get().GetString(Database::UNREADABLE_KEY), c.unreadable);
    }
}

// The file as a phone would have it: prefs.json holding a record with one bad member.
TEST_F(GameManagerTest, APartlyUnreadableRecordKeepsWhatReadsAndTheOldTextTwice) {
    const std::string bad = R"({"Money":2147483648,"Level":"7","Sound":0})";
    // The unrelated entry lets the comparison further down show that the whole file was copied,
    // not just the record.
    nlohmann::json file = {{"GameData", bad}, {"Other", "x"}};
    std::ofstream(tempDir / "data" / "prefs.json") << file.dump();
    engine::PreferenceStore::Get().Open((tempDir / "data").string());
    engine::LogCapture log;
    GameManager* gm = StartManager();
    EXPECT_EQ(gm->Data.Level, 7) << "the level is never lost because of another member";
    EXPECT_EQ(gm->Data.Sound, 0);
    EXPECT_EQ(gm->Data.Money, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'Money' is out of range"));
    EXPECT_EQ(engine::PreferenceStore::Get().GetString(Database::UNREADABLE_KEY), bad);
    // Saved at once in the record's own form, so the warning is not repeated at every launch.
    EXPECT_EQ(
        StoredText(),
        R"({"Money":0,"Level":7,"Name":"Player","LevelDifficult":1,"CurrentTheme":1,"SceneUnlockIndex":0,"Sound":0,"Vibrate":1,"HighPerformance":1})");
    int copies = 0;
    for (auto& e : std::filesystem::directory_iterator(tempDir / "data")) {
        // Searching backwards from position 0 can match only at the start of the name, so this
        // skips every file without that prefix.
        if (e.path().filename().string().rfind("prefs.json.bad-", 0) != 0) continue;
        ++copies;
        std::stringstream held;
        held << std::ifstream(e.path()).rdbuf();
        // Both sides are compared as parsed JSON, so differences in spacing would not matter.
        EXPECT_EQ(nlohmann::json::parse(held.str()), file) << "the copy is the file as it was";
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(GameManagerTest, AnotherUnreadableRecordNeverOverwritesTheOneKeptBefore) {
    auto& store = engine::PreferenceStore::Get();
    store.SetString(Database::UNREADABLE_KEY, "{first");
    store.SetString("GameData.unreadable.2", "{second");
    store.SetString(Database::KEY, "{third");
    // The plain key and ".2" are taken, so the text in KEY must go under the next free number,
    // ".3".
    EXPECT_FALSE(Database::LoadData());
    EXPECT_EQ(store.GetString(Database::UNREADABLE_KEY), "{first");
    EXPECT_EQ(store.GetString("GameData.unreadable.2"), "{second");
    EXPECT_EQ(store.GetString("GameData.unreadable.3"), "{third");
    // The same text again (saving was off, say) is not kept a second time.
    EXPECT_FALSE(Database::LoadData());
    EXPECT_FALSE(store.HasKey("GameData.unreadable.4"));
}

TEST_F(GameManagerTest, AFailedSaveIsTracedAsFailed) {
    GameManager* gm = StartManager();
    gm->Data.Level = 4;
    // Armed only after the manager has started, because the first start saves a new record and
    // would use up the failure. It affects one write, so the second save below succeeds.
    engine::PreferenceStore::Get().FailNextWriteAfter(0);
    Database::SaveData();
    Frames(1);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back()["event"], "save");
    EXPECT_EQ(trace.back()["ok"], false);
    Database::SaveData();
    Frames(1);
    EXPECT_EQ(trace.back()["ok"], true);
}

TEST_F(GameManagerTest, PacingClockRunsEveryFrameAndInterstitialRequestRestartsIt) {
    engine::GameObject::Create("Ads")->AddComponent<Corvane::Sdk::Services::Ads::AdManager>();
    GameManager* gm = StartManager();
    RunSeconds(2.0);
    // Two seconds plus the one frame StartManager already ran, about 2.017; the tolerance is
    // slightly more than a frame.
    EXPECT_NEAR(gm->FreeTime, 2.0f + 1.0f / 60, 0.02f);

    // Emptied so that the counts below cover this one request.
    trace.clear();
    gm->ShowInterAds("Lose");
    EXPECT_EQ(gm->FreeTime, 0);
    ASSERT_EQ(Count("ad"), 1);
    auto ad = *std::find_if(trace.begin(), trace.end(), [](auto& e) { return e["event"] == "ad"; });
    EXPECT_EQ(ad["call"], "ShowInterstitial");
    EXPECT_EQ(ad["placement"], "Lose");
    EXPECT_EQ(ad["id"], 1);
    EXPECT_EQ(ad["result"], false);  // nothing available, the event is logged all the same
    ASSERT_EQ(Count("analytics"), 1);
    EXPECT_EQ(Count("analytics", "name", "Inter: Lose"), 1);
}

TEST_F(GameManagerTest, DestroyChildrenRemovesEveryChild) {
    auto* parent = engine::GameObject::Create("Parent");
    for (int i = 0; i < 3; ++i) engine::GameObject::Create("Child")->transform().SetParent(&parent->transform());
    GameManager::DestroyChildren(&parent->transform());
    GameManager::DestroyChildren(nullptr);
    // The count is read only after a frame, so the children need not be gone the moment
    // DestroyChildren returns. The null call above must simply do nothing.
    Frames(1);
    EXPECT_EQ(parent->transform().childCount(), 0);
    EXPECT_TRUE(parent->IsAlive());
}

TEST_F(GameManagerTest, GraphicSettingFollowsTheRecord) {
    GameManager* gm = StartManager();
    int requestedW = 0, requestedH = 0;
    bool full = false;
    // The screen and frame rate settings are static and outlive the test, so they are put back at
    // the end. The handler matters most: it refers to local variables of this test and must not be
    // called after it returns.
    auto saved = engine::Screen::onResolutionRequest;
    engine::Screen::onResolutionRequest = [&](int w, int h, bool f) { requestedW = w, requestedH = h, full = f; };
    // Odd sizes show the rounding: half of 541 by 961 is 270.5 by 480.5, and 270 by 480 is
    // requested.
    engine::Screen::width = 541;
    engine::Screen::height = 961;
    gm->Data.HighPerformance = 0;
    gm->UpdateGraphicSetting();
    EXPECT_EQ(engine::Application::targetFrameRate, 30);
    EXPECT_EQ(requestedW, 270);
    EXPECT_EQ(requestedH, 480);
    EXPECT_TRUE(full);
    gm->Data.HighPerformance = 1;
    // Set again so the second call starts from the same size whatever the first one left; at high
    // performance the full 541 is requested.
    engine::Screen::width = 541;
    engine::Screen::height = 961;
    gm->UpdateGraphicSetting();
    EXPECT_EQ(engine::Application::targetFrameRate, 60);
    EXPECT_EQ(requestedW, 541);
    engine::Screen::onResolutionRequest = saved;
    engine::Screen::width = 540;
    engine::Screen::height = 960;
    engine::Application::targetFrameRate = -1;
}
