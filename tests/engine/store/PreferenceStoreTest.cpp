#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/store/PreferenceStore.h"
#include "support/EngineTest.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PreferenceStoreTest : public EngineTest {
protected:
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    std::string folder() const { return (tempDir / "prefs").string(); }
};

TEST_F(PreferenceStoreTest, ValuesSurviveASaveAndAReopen) {
    store.Open(folder());
    EXPECT_FALSE(store.HasKey("GameData"));
    store.SetString("GameData", "{\"Level\":3}");
    store.SetInt("Count", -7);
    store.SetString("Gone", "x");
    store.DeleteKey("Gone");
    ASSERT_TRUE(store.Save());
    store.SetString("GameData", "unsaved");
    store.Open(folder());
    EXPECT_EQ(store.GetString("GameData"), "{\"Level\":3}");
    EXPECT_EQ(store.GetInt("Count"), -7);
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_EQ(store.GetInt("GameData", 5), 5) << "a text read as a number gives the fallback";
}

TEST_F(PreferenceStoreTest, AFailedWriteLeavesTheOldFileWhole) {
    store.Open(folder());
    store.SetString("GameData", "old");
    ASSERT_TRUE(store.Save());
    std::string before = ReadAll(store.FilePath());

    engine::LogCapture log;
    store.SetString("GameData", std::string(4000, 'n'));
    store.FailNextWriteAfter(10);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "previous file is kept"));
    EXPECT_EQ(ReadAll(store.FilePath()), before);
    store.Open(folder());
    EXPECT_EQ(store.GetString("GameData"), "old");
}

TEST_F(PreferenceStoreTest, AnUnreadableFileIsSetAsideNotDeleted) {
    std::filesystem::create_directories(folder());
    std::ofstream(std::filesystem::path(folder()) / "prefs.json") << "{not json";
    engine::LogCapture log;
    store.Open(folder());
    EXPECT_FALSE(store.HasKey("GameData"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    bool asideFound = false;
    for (auto& e : std::filesystem::directory_iterator(folder()))
        if (e.path().filename().string().rfind("prefs.json.bad-", 0) == 0) asideFound = ReadAll(e.path()) == "{not json";
    EXPECT_TRUE(asideFound);
}

TEST_F(PreferenceStoreTest, CallsFromSeveralThreadsAreSafe) {
    store.Open(folder());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i) {
                store.SetInt("k" + std::to_string(t), i);
                (void)store.GetInt("k0");
                if (i % 50 == 0) store.Save();
            }
        });
    for (auto& th : threads) th.join();
    ASSERT_TRUE(store.Save());
    store.Open(folder());
    for (int t = 0; t < 4; ++t) EXPECT_EQ(store.GetInt("k" + std::to_string(t)), 199);
}

// Files in the store's folder whose name starts with `prefix`.
std::vector<std::filesystem::path> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    return found;
}

TEST_F(PreferenceStoreTest, AnEntryOfAnotherTypeIsLeftOutAndEverythingElseIsKept) {
    for (std::string odd : {"0.5", "true", "null", "4294967296", "-9223372036854775808", "[1,2]", R"({"a":1})"}) {
        SCOPED_TRACE(odd);
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        std::string original = R"({"GameData":"{\"Level\":7}","Count":3,"Odd":)" + odd + "}";
        std::ofstream(std::filesystem::path(folder()) / "prefs.json") << original;
        engine::LogCapture log;
        store.Open(folder());
        EXPECT_EQ(store.GetString("GameData"), R"({"Level":7})") << "the player's record stays";
        EXPECT_EQ(store.GetInt("Count"), 3);
        EXPECT_FALSE(store.HasKey("Odd"));
        EXPECT_EQ(store.GetText("Odd"), nlohmann::json::parse(odd).dump());
        EXPECT_TRUE(store.CanSave());
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'Odd'"));
        auto copies = FilesStartingWith(folder(), "prefs.json.bad-");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadAll(copies[0]), original) << "the original text is kept byte for byte";

        ASSERT_TRUE(store.Save());
        store.Open(folder());
        EXPECT_EQ(store.GetString("GameData"), R"({"Level":7})");
        EXPECT_EQ(store.GetInt("Count"), 3);
    }
}

TEST_F(PreferenceStoreTest, AFileNestedDeeperThanAnyPreferenceFileIsSetAsideWhole) {
    std::filesystem::create_directories(folder());
    std::string deep = R"({"GameData":"x","Odd":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    std::ofstream(std::filesystem::path(folder()) / "prefs.json") << deep;
    engine::LogCapture log;
    store.Open(folder());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "nests deeper than 64 levels"));
    EXPECT_TRUE(store.CanSave());
    auto aside = FilesStartingWith(folder(), "prefs.json.bad-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), deep);
}

TEST_F(PreferenceStoreTest, ANumberIsReadAsTextWhenAskedForText) {
    store.Open(folder());
    store.SetInt("GameData", 5);
    EXPECT_EQ(store.GetText("GameData"), "5");
    store.SetString("Name", "x");
    EXPECT_EQ(store.GetText("Name"), "x");
    EXPECT_EQ(store.GetText("Missing"), std::nullopt);
}

TEST_F(PreferenceStoreTest, ATemporaryFileLeftByAKilledRunIsRemovedAtOpen) {
    std::filesystem::create_directories(folder());
    std::ofstream(std::filesystem::path(folder()) / "prefs.json") << R"({"Level":2})";
    std::ofstream(std::filesystem::path(folder()) / "prefs.json.tmp") << R"({"Le)";
    store.Open(folder());
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder()) / "prefs.json.tmp"));
}

TEST_F(PreferenceStoreTest, SavingReplacesALinkAtTheTemporaryNameInsteadOfWritingThroughIt) {
    store.Open(folder());
    std::string victim = (tempDir / "victim.txt").string();
    std::ofstream(victim) << "keep me";
    std::filesystem::create_symlink(victim, store.FilePath() + ".tmp");
    store.SetInt("Level", 4);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadAll(victim), "keep me");
    store.Open(folder());
    EXPECT_EQ(store.GetInt("Level"), 4);
}

TEST_F(PreferenceStoreTest, ADataFolderThatCannotBeUsedTurnsSavingOffAndSaysSoOnce) {
    std::filesystem::create_directories(tempDir / "loop");
    std::filesystem::create_symlink("b", tempDir / "loop" / "a");
    std::filesystem::create_symlink("a", tempDir / "loop" / "b");
    std::filesystem::create_directories(tempDir / "locked");
    std::ofstream(tempDir / "plain-file") << "x";
    std::vector<std::string> folders = {
        (tempDir / "loop" / "a" / "data").string(),   // a link loop
        (tempDir / std::string(300, 'n')).string(),   // a name too long
        (tempDir / "plain-file" / "data").string(),   // a file where a folder should be
    };
    if (::geteuid() != 0) {  // permissions do not stop root
        std::filesystem::permissions(tempDir / "locked", std::filesystem::perms::none);
        folders.push_back((tempDir / "locked" / "data").string());
    }
    for (auto& f : folders) {
        SCOPED_TRACE(f.substr(0, 120));
        engine::LogCapture log;
        EXPECT_NO_THROW(store.Open(f));
        EXPECT_FALSE(store.CanSave());
        store.SetString("GameData", "{}");
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(store.GetString("GameData"), "{}") << "the game plays on with what it has in memory";
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "will not be saved"));
    }
    std::filesystem::permissions(tempDir / "locked", std::filesystem::perms::owner_all);
}

TEST_F(PreferenceStoreTest, AFailedSaveNamesTheSystemsReason) {
    store.Open(folder());
    store.SetString("GameData", "x");
    engine::LogCapture log;
    store.FailNextWriteAfter(0);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::strerror(ENOSPC)));
    EXPECT_FALSE(std::filesystem::exists(store.FilePath() + ".tmp")) << "no half-written file is left behind";
}

TEST_F(PreferenceStoreTest, QuittingSavesOnlyWhatChanged) {
    store.Open(folder());
    EXPECT_TRUE(store.SaveIfChanged());
    EXPECT_FALSE(std::filesystem::exists(store.FilePath())) << "nothing changed, nothing written";
    store.SetInt("Level", 3);
    EXPECT_TRUE(store.SaveIfChanged());
    store.Open(folder());
    EXPECT_EQ(store.GetInt("Level"), 3);
}

TEST_F(PreferenceStoreTest, ManyKeysSaveInTheSameLayout) {
    store.Open(folder());
    for (int i = 0; i < 2000; ++i) store.SetInt("k" + std::to_string(i), i);
    store.SetString("text", "a\"b\\c\n\xff");
    ASSERT_TRUE(store.Save());
    auto parsed = nlohmann::json::parse(ReadAll(store.FilePath()));
    EXPECT_EQ(parsed.size(), 2001u);
    EXPECT_EQ(ReadAll(store.FilePath()), parsed.dump(2) + "\n");
    store.Open(folder());
    EXPECT_EQ(store.GetInt("k1999"), 1999);
    EXPECT_EQ(store.GetString("text"), "a\"b\\c\n\xef\xbf\xbd") << "a byte that is not UTF-8 no longer fails the save";
}

}  // namespace
