// The files the SDK stand-ins keep in the data folder: nothing planted there (a link, a FIFO, a
// device, a deeply nested file) makes them write elsewhere, block, crash or leave a temporary
// file behind.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"
#include "sdk/attribution/LocalAttributionJournal.h"
#include "sdk/backend/DesktopBackend.h"
#include "sdk/backend/DesktopRemoteConfig.h"
#include "sdk/social/SandboxSocialNetwork.h"
#include "support/EngineTest.h"

using namespace std::chrono_literals;
using sdk::LocalAttributionJournal;
namespace fs = std::filesystem;
namespace backend = sdk::backend;

namespace {

// Puts links, FIFOs, devices, broken text and a failing disk in the way of the data folder's
// writers and readers, then checks the files left behind and the captured log. The fixture gives
// each test a data folder below tempDir, and Writers() is the one table of write operations that
// the link test and the full-disk test both walk. Tests that loop over writers or planted files
// rebuild the folder each round, so nothing from one round can satisfy or spoil the next. The two
// tests at the end need no folder: they hand text straight to the journal and device id parsers.
class DataFolderFilesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(data());
    }
    void TearDown() override {
        // The write limit is set by a static call and so outlives the test object. Clearing it
        // here covers a test that is left before its own reset.
        engine::SafeFile::FailWritesAfter(std::nullopt);
        EngineTest::TearDown();
    }
    fs::path data() const { return tempDir / "data"; }
    // The reply lies beside the data folder, not in it, so it is never among the files checked.
    // The unnamed stream is closed at the end of its statement, so the text is complete on disk
    // before the path is returned.
    std::string Source(const std::string& text) const {
        fs::path p = tempDir / "reply.json";
        std::ofstream(p) << text;
        return p.string();
    }

    // Each writer of the data folder, and the files it writes there.
    struct Writer {
        const char* name;
        // The final name comes first, as the full-disk test reads files[0]. A temporary name must
        // end in ".tmp", because the tests pick them out by that ending.
        std::vector<const char*> files;  // the file and its temporary name, when it has one
        std::function<void(DataFolderFilesTest&)> write;
    };
    static std::vector<Writer> Writers() {
        return {
            {"push token",
             {"push_token", "push_token.tmp"},
             [](DataFolderFilesTest& t) { backend::DesktopPushMessaging(t.data().string()).Token(); }},
            {"device id",
             {LocalAttributionJournal::DEVICE_ID_FILE, "attribution_device_id.tmp"},
             [](DataFolderFilesTest& t) { LocalAttributionJournal(t.data().string()).GetDeviceId(); }},
            {"journal",
             {LocalAttributionJournal::JOURNAL_FILE},
             [](DataFolderFilesTest& t) {
                 LocalAttributionJournal(t.data().string()).SendEvent("e", {{"k", "v"}});
             }},
            {"remote configuration",
             {"remote_config.json", "remote_config.json.tmp"},
             [](DataFolderFilesTest& t) {
                 backend::DesktopRemoteConfig config(t.Source(R"({"TimeToShowAds": 40})"), t.data().string());
                 // A failed ASSERT returns from this lambda only; the calling test carries on with
                 // its own checks. The 60 seconds are an upper bound, not a delay.
                 ASSERT_TRUE(config.FetchAndActivateAsync().Wait(60s));
                 config.Drain();
             }},
        };
    }
};

TEST_F(DataFolderFilesTest, NothingIsWrittenThroughALinkPlantedInTheDataFolder) {
    for (const Writer& w : Writers()) {
        for (const char* planted : w.files) {
            SCOPED_TRACE(std::string(w.name) + ": link at " + planted);
            // remove_all deletes a link itself and not its target, so each round starts with
            // exactly one planted link.
            fs::remove_all(data());
            fs::create_directories(data());
            fs::path victim = tempDir / "victim";
            std::ofstream(victim) << "not yours";
            fs::create_symlink(victim, data() / planted);
            w.write(*this);
            EXPECT_EQ(ReadWholeFile(victim), "not yours");
            for (const char* file : w.files) {
                // The victim exists, so a link still sitting at a temporary name counts as present
                // too: with push_token.tmp planted, the writer has to get rid of the link, not
                // just leave the victim alone.
                if (std::string(file).ends_with(".tmp")) {
                    EXPECT_FALSE(PathPresent(data() / file)) << file;
                }
            }
        }
    }
}

TEST_F(DataFolderFilesTest, AFullDiskLeavesNoTemporaryFileAndIsSaid) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        fs::remove_all(data());
        fs::create_directories(data());
        // A new capture for each writer, so that one writer's warning cannot pass for the next
        // one's.
        engine::LogCapture log;
        engine::SafeFile::FailWritesAfter(5);
        w.write(*this);
        engine::SafeFile::FailWritesAfter(std::nullopt);
        for (const char* file : w.files) {
            if (std::string(file).ends_with(".tmp")) {
                EXPECT_FALSE(PathPresent(data() / file)) << file;
            }
        }
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No space left on device"));
        // The journal has no temporary name to take a partial write. Its folder began empty, so
        // whatever reached the file before the failure must be gone again.
        if (std::string(w.name) == "journal") {
            EXPECT_EQ(ReadWholeFile(data() / w.files[0]), "") << "no torn line";
        }
    }
}

// What is read back from the data folder and is not a regular file is not waited on: the file is
// made anew (device id, token) or the defaults are used (remote configuration).
TEST_F(DataFolderFilesTest, AFifoOrDeviceInTheDataFolderIsNotWaitedOn) {
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and /dev/zero
    // never reaches an end. A reader that trusted either would hang here instead of failing an
    // expectation.
    struct Plant {
        const char* name;
        std::function<void(const fs::path&)> make;
    } plants[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.name);
        fs::remove_all(data());
        fs::create_directories(data());
        plant.make(data() / LocalAttributionJournal::DEVICE_ID_FILE);
        plant.make(data() / "push_token");
        plant.make(data() / "remote_config.json");
        EXPECT_TRUE(LocalAttributionJournal::IsDeviceId(LocalAttributionJournal(data().string()).GetDeviceId()));
        EXPECT_EQ(backend::DesktopPushMessaging(data().string()).Token().size(), 40u);
        backend::DesktopRemoteConfig config("", data().string());
        EXPECT_EQ(config.GetValue("TimeToShowAds").LongValue(), 0);
    }
}

TEST_F(DataFolderFilesTest, ASavedConfigurationNestedVeryDeepIsSetAsideWithoutCrashing) {
    // Two objects around 70000 arrays make 70002 levels, enough for code that recurses once per
    // level to run out of stack.
    std::string deep = R"({"active": {"TimeToShowAds": )" + std::string(70000, '[') + std::string(70000, ']') + "}}";
    std::ofstream(data() / "remote_config.json") << deep;
    engine::LogCapture log;
    backend::DesktopRemoteConfig config("", data().string());
    ASSERT_TRUE(config.SetDefaultsAsync({{"TimeToShowAds", {}}}).Wait(60s));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "nested deeper than 64 levels"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "starting from the defaults"));
}

TEST_F(DataFolderFilesTest, AnOutsideSourceThatIsNoRegularFileIsRefusedAtOnce) {
    fs::path fifo = tempDir / "reply.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (std::string source : {fifo.string(), std::string("/dev/zero"), tempDir.string()}) {
        SCOPED_TRACE(source);
        engine::LogCapture log;
        backend::DesktopRemoteConfig config(source, data().string());
        auto fetch = config.FetchAsync(0s);
        // The refusal has to complete the future as faulted; one left pending would fail here
        // after the timeout.
        ASSERT_TRUE(fetch.Wait(60s));
        EXPECT_TRUE(fetch.IsFaulted());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not a regular file"));

        engine::LogCapture fixtureLog;
        EXPECT_EQ(sdk::social::MakeSandboxFromFile(source), nullptr);
        EXPECT_TRUE(fixtureLog.Contains(engine::LogLevel::Warning, "'" + source + "' is "));
    }
}

TEST_F(DataFolderFilesTest, AJournalLineTornByAKillDoesNotSwallowTheNextEvent) {
    LocalAttributionJournal journal(data().string());
    journal.SendEvent("first", {{"a", "1"}});
    std::ofstream(data() / LocalAttributionJournal::JOURNAL_FILE, std::ios::app) << R"({"name":"tor)";
    journal.SendEvent("second", {{"b", "2"}});
    std::vector<std::string> problems;
    auto entries =
        LocalAttributionJournal::ParseJournal(ReadWholeFile(data() / LocalAttributionJournal::JOURNAL_FILE), problems);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (LocalAttributionJournal::Entry{"first", {{"a", "1"}}}));
    EXPECT_EQ(entries[1], (LocalAttributionJournal::Entry{"second", {{"b", "2"}}}));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("line 2: ", 0), 0u) << problems[0];
}

TEST(JournalTextTest, OnlyEventsAreRead) {
    std::string deep = R"({"name":"x","values":{"k":)" + std::string(70000, '[') + std::string(70000, ']') + "}}";
    struct Case {
        // The event and its values object use up the two levels allowed. A number as value stays
        // within them and fails on its type, while ["v"] opens a third level and is refused for
        // depth.
        std::string line;
        const char* problem;  // nullptr: an event
    } cases[] = {
        {R"({"name":"e","values":{"k":"v"}})", nullptr},
        {R"({"name":"e"})", nullptr},
        {R"({"name":"e","values":{"k":1}})", "not an object of texts"},
        {R"({"name":7})", "not an event"},
        {R"([1])", "not an event"},
        {R"({"name":"e","values":{"k":["v"]}})", "nested deeper than 2 levels"},
        {deep, "nested deeper than 2 levels"},
        {"{\"na", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        std::vector<std::string> problems;
        // The second line end adds an empty line, which must count neither as an event nor as a
        // problem.
        auto entries = LocalAttributionJournal::ParseJournal(c.line + "\n\n", problems);
        EXPECT_EQ(entries.size(), c.problem ? 0u : 1u);
        ASSERT_EQ(problems.size(), c.problem ? 1u : 0u);
        if (c.problem) {
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
    }
}

TEST(DeviceIdTextTest, OnlyAWellFormedFirstLineIsAnId) {
    const std::string id = "0123abcd-0123-4567-89ab-cdef01234567";
    EXPECT_EQ(LocalAttributionJournal::ParseDeviceId(id + "\n"), id);
    EXPECT_EQ(LocalAttributionJournal::ParseDeviceId(id), id);
    EXPECT_EQ(LocalAttributionJournal::ParseDeviceId(id + " \n"), std::nullopt);
    EXPECT_EQ(LocalAttributionJournal::ParseDeviceId("\n" + id), std::nullopt);
    // 36 NUL characters have the right length, so length alone must not make an id.
    EXPECT_EQ(LocalAttributionJournal::ParseDeviceId(std::string(id.size(), '\0')), std::nullopt);
}

}  // namespace
