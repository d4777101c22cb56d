/*
 * Checks which links OpenURL accepts: a plain https address passes, while a file path and an
 * address holding spaces and shell characters are refused.
 */
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/app/Log.h"

namespace {

TEST(ApplicationUrlTest, OnlyPlainWebLinksAreOpened) {
    engine::Application::isHeadless = true;
    engine::LogCapture log;
    EXPECT_TRUE(engine::Application::OpenURL("https://example.org/page"));
    EXPECT_FALSE(engine::Application::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(engine::Application::OpenURL("https://x.org/a b; rm -rf ~"));
}

}  // namespace
