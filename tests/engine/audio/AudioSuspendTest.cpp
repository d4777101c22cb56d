// Suspending all sound output (a full-screen overlay is up): the listener goes silent, sources keep
// their own state, and the suspension also holds for a device opened later.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "support/EngineTest.h"

using engine::AudioDevice;
using engine::AudioSystem;

namespace {

// Runs during static initialisation, before main and so before a test can open OpenAL.
const bool _nullDriver = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}();

class AudioSuspendTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Application::isHeadless = false;
        AudioDevice::ResetForTests();
    }
    void TearDown() override {
        // The suspension lives in the global AudioSystem, so it is lifted here for tests that end
        // while still suspended.
        AudioSystem::Get().SetSuspended(false);
        EngineTest::TearDown();
        AudioDevice::ResetForTests();
        engine::Application::isHeadless = true;
    }
    static float ListenerGain() {
        // A gain cannot be negative, so a query that writes nothing shows up as -1 and fails the
        // comparison.
        ALfloat gain = -1;
        alGetListenerf(AL_GAIN, &gain);
        return gain;
    }
};

TEST_F(AudioSuspendTest, SuspendingSilencesTheListenerAndResumingRestoresIt) {
    if (!AudioDevice::Available()) GTEST_SKIP() << "OpenAL null driver not available";
    AudioSystem::Get().SetSuspended(true);
    EXPECT_TRUE(AudioSystem::Get().IsSuspended());
    EXPECT_FLOAT_EQ(ListenerGain(), 0.0f);
    AudioSystem::Get().SetSuspended(false);
    EXPECT_FLOAT_EQ(ListenerGain(), 1.0f);
}

TEST_F(AudioSuspendTest, ADeviceOpenedWhileSuspendedStartsSilentAndSuspendingOpensNothing) {
    AudioSystem::Get().SetSuspended(true);
    // Must be asked before Available(), which is what makes the attempt to open a device.
    EXPECT_FALSE(AudioDevice::Tried()) << "suspending does not open a device";
    if (!AudioDevice::Available()) GTEST_SKIP() << "OpenAL null driver not available";
    EXPECT_FLOAT_EQ(ListenerGain(), 0.0f);
}

TEST_F(AudioSuspendTest, AnEngineResetEndsTheSuspension) {
    AudioSystem::Get().SetSuspended(true);
    engine::Engine::Get().Reset();
    EXPECT_FALSE(AudioSystem::Get().IsSuspended());
    // Asks AudioDevice for the gain instead of querying OpenAL, so this test needs no skip when
    // the null driver is absent.
    EXPECT_FLOAT_EQ(AudioDevice::ListenerGain(), 1.0f);
}

}  // namespace
