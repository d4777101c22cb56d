/*
 * Exercises whole-file reading, writing and appending, and the depth limit of the JSON parser, by
 * what each call returns, says and leaves behind. The file tests work in a temporary folder: they
 * plant something at a path, make a call, then look at the error text and at what is on disk. The
 * limit set through FailWritesAfter holds for the whole process, so it outlasts the call it was
 * set for and has to be lifted before a later write can succeed. The JSON tests touch no files and
 * hand built strings to ParseJson.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/JsonNesting.h"
#include "engine/app/SafeFile.h"
#include "support/EngineTest.h"

using engine::SafeFile;
namespace fs = std::filesystem;

namespace {

class SafeFileTest : public EngineTest {
protected:
    // Lifts the write limit here because a failed ASSERT leaves a test early, before any reset of
    // its own, and the limit would then fail the writes of later tests.
    void TearDown() override {
        SafeFile::FailWritesAfter(std::nullopt);
        EngineTest::TearDown();
    }
    fs::path At(const std::string& name) const { return tempDir / name; }
    // A file outside the data folder a planted link points at: it must never change.
    fs::path Victim() {
        fs::path p = At("victim");
        // Opening truncates, so each call puts the same text back and a loop can ask for a fresh
        // victim in every round.
        std::ofstream(p) << "not yours";
        return p;
    }
};

// Reading: whatever sits at the path that is not a regular file is refused at once (a FIFO with no
// writer would block an ordinary open for ever), naming the path and what it is.
TEST_F(SafeFileTest, ReadRefusesWhatIsNotARegularFileAtOnce) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> plant;  // returns the path to read
        const char* said;
    } cases[] = {
        {"FIFO",
         [](const fs::path& p) {
             // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a lambda
             // returning a path cannot do.
             EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
             return p;
         },
         "is a named pipe (FIFO)"},
        {"device", [](const fs::path&) { return fs::path("/dev/zero"); }, "is a character device"},
        {"link to a device",
         [](const fs::path& p) {
             fs::create_symlink("/dev/zero", p);
             return p;
         },
         "is a character device"},
        {"folder",
         [](const fs::path& p) {
             fs::create_directory(p);
             return p;
         },
         "is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name gives each case its own path, so nothing planted earlier is in the way.
        // The device case ignores it and returns /dev/zero.
        fs::path path = c.plant(At(std::string("in-") + c.name));
        std::string text = "old", error;
        // Starts as the opposite of what is expected, so the check below shows that Read itself
        // cleared it: something is there, only not a regular file.
        bool missing = true;
        EXPECT_FALSE(
            SafeFile::Read(path.string(), SafeFile::ASSET_CAP, text, error, SafeFile::Links::FOLLOW, &missing));
        EXPECT_FALSE(missing);
        EXPECT_NE(error.find("'" + path.string() + "' " + c.said), std::string::npos) << error;
    }
}

TEST_F(SafeFileTest, ReadKeepsToTheCapAndTellsAMissingFile) {
    // The stream is a temporary, closed at the end of this statement, so all 4096 bytes are in the
    // file before it is read.
    std::ofstream(At("cap")) << std::string(4096, 'x');
    std::string text, error;
    EXPECT_TRUE(SafeFile::Read(At("cap").string(), 4096, text, error));
    EXPECT_EQ(text, std::string(4096, 'x'));
    // The cap is inclusive: 4096 bytes pass a cap of 4096 and are refused at 4095.
    EXPECT_FALSE(SafeFile::Read(At("cap").string(), 4095, text, error));
    EXPECT_NE(error.find("is larger than the 4095 bytes"), std::string::npos) << error;
    // The successful read above left 4096 characters here, so an empty text shows that a refused
    // read clears it.
    EXPECT_TRUE(text.empty());

    // A file whose size the system does not tell (0 here) is still cut off at the cap.
    EXPECT_FALSE(SafeFile::Read("/proc/self/maps", 16, text, error));
    EXPECT_NE(error.find("is larger than"), std::string::npos) << error;

    bool missing = false;
    EXPECT_FALSE(SafeFile::Read(At("none").string(), 100, text, error, SafeFile::Links::FOLLOW, &missing));
    EXPECT_TRUE(missing);
}

TEST_F(SafeFileTest, ReadOfOwnFilesRefusesALink) {
    fs::path victim = Victim();
    fs::create_symlink(victim, At("own"));
    std::string text, error;
    // Following the link works, which shows that the refusal on the next line comes from the link
    // and not from its target.
    EXPECT_TRUE(SafeFile::Read(At("own").string(), 100, text, error, SafeFile::Links::FOLLOW));
    EXPECT_FALSE(SafeFile::Read(At("own").string(), 100, text, error, SafeFile::Links::NO_FOLLOW));
    EXPECT_NE(error.find("is a symbolic link"), std::string::npos) << error;
}

// Writing: a link planted at the file or at its temporary name is replaced, never written through.
TEST_F(SafeFileTest, WriteNeverFollowsAPlantedLink) {
    for (std::string planted : {"out", "out.tmp"}) {
        SCOPED_TRACE(planted);
        // The first round leaves a regular file at "out", and a symlink cannot be created over an
        // existing name. Removing a link does not touch its target.
        fs::remove_all(At("out")), fs::remove_all(At("out.tmp"));
        fs::path victim = Victim();
        fs::create_symlink(victim, At(planted));
        std::string error;
        ASSERT_TRUE(SafeFile::Write(At("out").string(), "mine\n", error)) << error;
        EXPECT_EQ(ReadWholeFile(victim), "not yours");
        EXPECT_FALSE(fs::is_symlink(At("out")));
        EXPECT_EQ(ReadWholeFile(At("out")), "mine\n");
        EXPECT_FALSE(PathPresent(At("out.tmp")));
    }
}

TEST_F(SafeFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    std::ofstream(At("out")) << "old";
    std::string error;
    // The limit of 3 is below the 8 bytes of the text, so this write cannot complete.
    EXPECT_FALSE(SafeFile::Write(At("out").string(), "new text", error, 3));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(At("out")), "old");
    EXPECT_FALSE(PathPresent(At("out.tmp")));

    SafeFile::FailWritesAfter(0);  // the same for every write of the process (a full disk)
    EXPECT_FALSE(SafeFile::Write(At("out").string(), "new text", error));
    EXPECT_FALSE(PathPresent(At("out.tmp")));
    SafeFile::FailWritesAfter(std::nullopt);
    // With the limit lifted the same call succeeds, so the failed ones left nothing that blocks a
    // later write.
    EXPECT_TRUE(SafeFile::Write(At("out").string(), "new text", error));
    EXPECT_EQ(ReadWholeFile(At("out")), "new text");
}

// Appending: only to a regular file with no other name; a failed append leaves the file as it was.
TEST_F(SafeFileTest, AppendRefusesLinksAndWhatIsNotARegularFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& path, const fs::path& victim)> plant;
        const char* said;
    } cases[] = {
        {"symbolic link", [](auto& p, auto& v) { fs::create_symlink(v, p); }, "is a symbolic link"},
        {"hard link", [](auto& p, auto& v) { fs::create_hard_link(v, p); }, "has another name"},
        {"FIFO", [](auto& p, auto&) { EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0); }, ""},
        {"folder", [](auto& p, auto&) { fs::create_directory(p); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = At(std::string("journal-") + c.name);
        // Made before planting, since a hard link needs an existing file to point at.
        fs::path victim = Victim();
        c.plant(path, victim);
        std::string error;
        EXPECT_FALSE(SafeFile::Append(path.string(), "line\n", error));
        // An empty `said` is found in any text, so the FIFO and folder cases check the refusal but
        // not its wording.
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(ReadWholeFile(victim), "not yours");
    }
}

TEST_F(SafeFileTest, AppendAddsOnItsOwnLineAndAFailedOneIsCutBack) {
    std::string path = At("journal").string(), error;
    ASSERT_TRUE(SafeFile::Append(path, "one\n", error, SafeFile::OWN_LINE)) << error;
    std::ofstream(path, std::ios::app) << "torn";  // a run killed mid-line
    ASSERT_TRUE(SafeFile::Append(path, "two\n", error, SafeFile::OWN_LINE));
    // "torn" had no line end, so OWN_LINE put one before "two"; after "one\n" none was needed, and
    // the new file did not start with a blank line.
    EXPECT_EQ(ReadWholeFile(path), "one\ntorn\ntwo\n");

    // 2 is below the 6 bytes of "three\n". The limit stays set to the end of the test and TearDown
    // lifts it.
    SafeFile::FailWritesAfter(2);
    EXPECT_FALSE(SafeFile::Append(path, "three\n", error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(path), "one\ntorn\ntwo\n");
}

TEST(JsonNestingTest, NothingDeeperThanTheLimitIsBuilt) {
    // Two levels give "[[]]": valid JSON whose depth is exactly the number asked for.
    auto nested = [](int levels) {
        return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
    };
    struct Case {
        std::string text;
        bool reads;
        const char* error;
    } cases[] = {
        {nested(64), true, ""},
        {nested(65), false, "nested deeper than 64 levels"},
        {R"({"a":)" + nested(70000) + "}", false, "nested deeper than 64 levels"},
        {"{", false, "not valid JSON"},
    };
    for (const auto& c : cases) {
        // Shortened because the deepest case is over 140,000 characters long.
        SCOPED_TRACE(c.text.substr(0, 40));
        nlohmann::json j;
        std::string error;
        EXPECT_EQ(engine::ParseJson(c.text, j, error), c.reads);
        EXPECT_EQ(error, c.error);
        if (c.reads) {
            // Holds only for texts written without spaces, as dump() adds none.
            EXPECT_EQ(j.dump(), c.text);
        }
    }
}

TEST(JsonNestingTest, ADeepMemberCanCostOnlyItself) {
    std::string text = R"({"keep":1,"deep":)" + std::string(100, '[') + std::string(100, ']') + R"(,"also":[[2]]})";
    nlohmann::json j;
    std::string error;
    std::vector<std::string> deep;
    ASSERT_TRUE(engine::ParseJson(text, j, error, 64, &deep)) << error;
    // The object keeps its keys sorted, so "also" comes before "keep" whatever their order in the
    // text. "deep", at 100 levels against a limit of 64, is gone and its key is in the list.
    EXPECT_EQ(j.dump(), R"({"also":[[2]],"keep":1})");
    EXPECT_EQ(deep, std::vector<std::string>{"deep"});
    // Without the list the whole text is refused.
    EXPECT_FALSE(engine::ParseJson(text, j, error));
    // j still held the object parsed above, so null shows that a refusal clears it.
    EXPECT_TRUE(j.is_null());
}

}  // namespace
