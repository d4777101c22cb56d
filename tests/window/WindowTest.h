#pragma once
#include <gtest/gtest.h>

#include "XvfbDisplay.h"
#include "support/EngineTest.h"

// Base of the window tests: the program's one private X server (XvfbDisplay::Shared) and a clean
// engine per test. A test is skipped when Xvfb is not installed and fails when it would not start.
class WindowTest : public EngineTest {
protected:
    void SetUp() override {
        if (!XvfbDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(XvfbDisplay::Shared(), nullptr) << XvfbDisplay::SharedError();
        EngineTest::SetUp();
        engineUp = true;
    }
    void TearDown() override {
        if (engineUp) EngineTest::TearDown();
    }
    // False when the test was skipped or failed before the engine was set up.
    bool HasDisplay() const { return engineUp; }

private:
    bool engineUp = false;
};
