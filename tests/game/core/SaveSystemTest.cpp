/*
 * Checks the binary file that holds the player's level: a saved level reads back, a missing file
 * gives nothing, and contents that are not exactly a save are refused with a warning. Cases write
 * through SavePlayer or put raw bytes at the same path, then call LoadPlayer. The last case places
 * a symbolic link where a save would write and checks that its target stays unchanged.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "EngineTest.h"
#include "engine/app/Log.h"
#include "game/core/SaveSystem.h"

class SaveSystemTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An output stream does not create folders, so WriteRaw needs this one to exist.
        std::filesystem::create_directories(tempDir / "data");
    }
    void WriteRaw(const std::string& bytes) { std::ofstream(SaveSystem::FilePath(), std::ios::binary) << bytes; }
};

TEST_F(SaveSystemTest, LevelRoundTripsAndIsOverwritten) {
    EXPECT_EQ(SaveSystem::FilePath(), (tempDir / "data").string() + "/grubble_data.bin");
    ASSERT_TRUE(SaveSystem::SavePlayer(PlayerData(17)));
    auto loaded = SaveSystem::LoadPlayer();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->level, 17);
    ASSERT_TRUE(SaveSystem::SavePlayer(PlayerData(3)));
    EXPECT_EQ(SaveSystem::LoadPlayer()->level, 3);
}

TEST_F(SaveSystemTest, MissingFileGivesNothing) {
    engine::LogCapture log;
    EXPECT_FALSE(SaveSystem::LoadPlayer());
    EXPECT_TRUE(log.Contains("No save file!"));
}

TEST_F(SaveSystemTest, FileHoldingSomethingElseIsRefused) {
    ASSERT_TRUE(SaveSystem::SavePlayer(PlayerData(5)));
    std::ifstream in(SaveSystem::FilePath(), std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), {});
    // Most entries alter a real save in one place: the first four bytes are the magic and the next
    // four the version. That version string needs its explicit length of 4, or it would end at its
    // first zero byte.
    const std::string others[] = {
        "",                                   // empty
        "{\"level\":5}",                      // some other format
        good.substr(0, 8),                    // cut short
        good + "x",                           // trailing bytes
        "XSPD" + good.substr(4),              // wrong magic
        good.substr(0, 4) + std::string("\x02\0\0\0", 4) + good.substr(8),  // unknown version
        std::string(100000, '\xff'),          // large junk
    };
    for (const std::string& bytes : others) {
        WriteRaw(bytes);
        engine::LogCapture log;
        EXPECT_FALSE(SaveSystem::LoadPlayer()) << bytes.size();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not a save file")) << bytes.size();
    }
    std::filesystem::remove(SaveSystem::FilePath());
    std::filesystem::create_directories(SaveSystem::FilePath());  // a folder in its place
    EXPECT_FALSE(SaveSystem::LoadPlayer());
}

TEST_F(SaveSystemTest, ASaveNeverWritesThroughALinkPlantedAtTheFileOrItsTemporaryName) {
    for (std::string planted : {SaveSystem::FilePath(), SaveSystem::FilePath() + ".tmp"}) {
        SCOPED_TRACE(planted);
        // Removing a link deletes the link and not its target, so each round starts with both
        // names free.
        std::filesystem::remove(SaveSystem::FilePath());
        std::filesystem::remove(SaveSystem::FilePath() + ".tmp");
        auto victim = tempDir / "victim";
        std::ofstream(victim) << "not yours";
        std::filesystem::create_symlink(victim, planted);
        ASSERT_TRUE(SaveSystem::SavePlayer(PlayerData(9)));
        std::ifstream in(victim);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "not yours");
        EXPECT_EQ(SaveSystem::LoadPlayer()->level, 9);
    }
}
