/*
 * Checks that a screenshot asked of the headless system ends in a failed callback and a warning,
 * with no file written.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/app/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/HeadlessSystem.h"
#include "engine/render/ScreenCapture.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class HeadlessSystemTest : public EngineTest {};

TEST_F(HeadlessSystemTest, ScreenshotRequestsFailCleanly) {
    HeadlessSystem headless;
    Engine::Get().AddSystem(&headless);
    // Starts at -1 to tell a callback that never came from ok == false, which stores 0.
    int result = -1;
    {
        LogCapture log;
        ScreenCapture::CaptureScreenshot((tempDir / "shot.png").string(), [&](bool ok) { result = ok; });
        Frames(1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "shot.png"));
    }
    // The engine holds a pointer to a local object, so it is removed before that goes out of
    // scope.
    Engine::Get().RemoveSystem(&headless);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(std::filesystem::exists(tempDir / "shot.png"));
}

}  // namespace
