/*
 * Starts the game twice as a separate headless process on one data directory and reads the trace
 * each run leaves. The first run must go from splash to main scene to level 1 and store a new
 * record. The second is sent to another level and must store nothing.
 */
#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "support/GameProcess.h"
#include "game/core/SceneNumbers.h"

namespace {

class BootRunTest : public EngineTest {
protected:
    std::string DataDir() { return (tempDir / "data").string(); }
};

TEST_F(BootRunTest, HeadlessRunReachesTheSavedLevel) {
    std::string trace = (tempDir / "t.jsonl").string();
    auto first = RunGame({"--headless", "--seconds", "3", "--data-dir", DataDir()}, trace);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // Each search starts just after the previous hit, so the rising indices checked below prove
    // the order of events.
    int splash = first.IndexOf("scene_loaded", "scene", 0);
    int main = first.IndexOf("scene_loaded", "scene", SceneNumbers::MAIN_SCENE, splash + 1);
    int level = first.IndexOf("scene_loaded", "scene", 1, main + 1);
    int ready = first.IndexOf("level_state", "state", "Ready", level + 1);
    ASSERT_GE(splash, 0);
    ASSERT_GT(main, splash) << first.output;
    ASSERT_GT(level, main);
    ASSERT_GT(ready, level);
    EXPECT_EQ(first.trace[ready]["level"], 1);
    EXPECT_EQ(first.Events("save", "key", "GameData").size(), 1u);  // the new record
    EXPECT_EQ(first.Events("ad", "call", "ShowBanner").size(), 1u);

    // --level plays another level first without touching the record; the scene follows the cycle.
    auto other = RunGame({"--headless", "--seconds", "3", "--data-dir", DataDir(), "--level", "78"}, trace);
    ASSERT_EQ(other.exitCode, 0) << other.output;
    // Level 78 has no scene of its own: 78 mod 39 is 0, and adding 2 gives scene 2.
    int otherLevel = other.IndexOf("scene_loaded", "scene", 2);
    ASSERT_GT(otherLevel, other.IndexOf("scene_loaded", "scene", SceneNumbers::MAIN_SCENE));
    int otherReady = other.IndexOf("level_state", "state", "Ready", otherLevel + 1);
    ASSERT_GE(otherReady, 0);
    EXPECT_EQ(other.trace[otherReady]["level"], 78);
    EXPECT_TRUE(other.Events("save").empty());
}

}  // namespace
