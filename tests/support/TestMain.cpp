// main of every test program. Tests in the HelperProcess suite are bodies that another test runs in
// a child process (this same program, with --gtest_filter naming the helper); they are left out
// unless a filter names them, so they never show up as tests of their own.
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::string filter = GTEST_FLAG_GET(filter);
    if (filter.find("HelperProcess") == std::string::npos)
        GTEST_FLAG_SET(filter, filter + (filter.find('-') == std::string::npos ? "-" : ":") + "HelperProcess.*");
    return RUN_ALL_TESTS();
}
