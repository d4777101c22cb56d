#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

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

}  // namespace
