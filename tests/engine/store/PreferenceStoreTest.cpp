/*
 * Drives the one shared preference store against real files in a temporary folder. Entries are set
 * in memory, written by Save or SaveInBackground, and checked by opening the folder again or by
 * reading prefs.json directly. Because the store is a singleton, a test opens its own folder
 * before it sets anything. Damaged input is planted on disk before Open, while FailNextWriteAfter
 * and HoldWrites make a write fail or stall on demand. Background outcomes wait until Flush,
 * DeliverFinished, a frame or the engine's shutdown hands them over on the calling thread.
 */
#include <unistd.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/loop/Engine.h"
#include "engine/store/PreferenceStore.h"
#include "support/EngineTest.h"

namespace {

class PreferenceStoreTest : public EngineTest {
protected:
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    // Names the folder without creating it. Tests that plant a file create it first; the others
    // leave that to the store.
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
    // Set after the save and never written, so the reopen has to drop it. If Open kept what was in
    // memory, the next check would see "unsaved".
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
    std::string before = ReadWholeFile(store.FilePath());

    engine::LogCapture log;
    store.SetString("GameData", std::string(4000, 'n'));
    // The new value alone is 4000 characters long, so a failure after 10 strikes well before the
    // content is complete.
    store.FailNextWriteAfter(10);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "previous file is kept"));
    // The bytes on disk are compared before the reopen, so damage to the file can't be hidden by
    // anything Open repairs.
    EXPECT_EQ(ReadWholeFile(store.FilePath()), before);
    store.Open(folder());
    EXPECT_EQ(store.GetString("GameData"), "old");
}

TEST_F(PreferenceStoreTest, AnUnreadableFileIsSetAsideNotDeleted) {
    std::filesystem::create_directories(folder());
    // The stream is a temporary, destroyed at the semicolon. That flushes and closes the file
    // before Open reads it; a named stream could still be holding the text back.
    std::ofstream(std::filesystem::path(folder()) / "prefs.json") << "{not json";
    engine::LogCapture log;
    store.Open(folder());
    EXPECT_FALSE(store.HasKey("GameData"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    bool asideFound = false;
    // What follows "bad-" in the copy's name is left open here, so the copy is found by its
    // prefix. rfind with position 0 matches only at the start of the name.
    for (auto& e : std::filesystem::directory_iterator(folder()))
        if (e.path().filename().string().rfind("prefs.json.bad-", 0) == 0) asideFound = ReadWholeFile(e.path()) == "{not json";
    EXPECT_TRUE(asideFound);
}

TEST_F(PreferenceStoreTest, CallsFromSeveralThreadsAreSafe) {
    store.Open(folder());
    std::vector<std::thread> threads;
    // Each thread writes only its own key, so the final values don't depend on scheduling, while
    // all four read k0 as thread 0 changes it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i) {
                store.SetInt("k" + std::to_string(t), i);
                (void)store.GetInt("k0");
                // Saves at i = 0, 50, 100 and 150, so up to 16 saves overlap with the writes of
                // other threads. The values 151 to 199 come after a thread's last save and reach
                // the disk for certain only through the Save that follows the joins.
                if (i % 50 == 0) store.Save();
            }
        });
    for (auto& th : threads) th.join();
    ASSERT_TRUE(store.Save());
    store.Open(folder());
    for (int t = 0; t < 4; ++t) EXPECT_EQ(store.GetInt("k" + std::to_string(t)), 199);
}

// Files in the store's folder whose name starts with `prefix`.
std::vector<std::filesystem::path> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    // The folder must exist, since this form of directory_iterator throws when it can't open it.
    // The order of the result is unspecified, so callers check the size before they use the first
    // element.
    std::vector<std::filesystem::path> found;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    return found;
}

TEST_F(PreferenceStoreTest, AnEntryOfAnotherTypeIsLeftOutAndEverythingElseIsKept) {
    // The two large numbers are valid JSON integers that don't fit in 32 bits. Cut down to their
    // low 32 bits, both would read as 0, a believable but wrong value, so they have to be left out
    // like the other types.
    for (std::string odd : {"0.5", "true", "null", "4294967296", "-9223372036854775808", "[1,2]", R"({"a":1})"}) {
        SCOPED_TRACE(odd);
        // Clears the copy set aside in the previous round; otherwise the count of exactly one copy
        // would fail from the second case on.
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        std::string original = R"({"GameData":"{\"Level\":7}","Count":3,"Odd":)" + odd + "}";
        std::ofstream(std::filesystem::path(folder()) / "prefs.json") << original;
        engine::LogCapture log;
        store.Open(folder());
        EXPECT_EQ(store.GetString("GameData"), R"({"Level":7})") << "the player's record stays";
        EXPECT_EQ(store.GetInt("Count"), 3);
        EXPECT_FALSE(store.HasKey("Odd"));
        // The entry is hidden from HasKey but its JSON can still be read as text. Parsing and
        // dumping the expected value puts both sides in the same compact spelling.
        EXPECT_EQ(store.GetText("Odd"), nlohmann::json::parse(odd).dump());
        EXPECT_TRUE(store.CanSave());
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'Odd'"));
        auto copies = FilesStartingWith(folder(), "prefs.json.bad-");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadWholeFile(copies[0]), original) << "the original text is kept byte for byte";

        ASSERT_TRUE(store.Save());
        store.Open(folder());
        EXPECT_EQ(store.GetString("GameData"), R"({"Level":7})");
        EXPECT_EQ(store.GetInt("Count"), 3);
    }
}

TEST_F(PreferenceStoreTest, AnEntryNestedDeeperThanAnyPreferenceCostsOnlyThatEntry) {
    std::filesystem::create_directories(folder());
    // 65 levels under the file's own object: one level past what any preference holds.
    std::string deep = R"({"GameData":"x","Odd":)" + std::string(65, '[') + std::string(65, ']') +
                       R"(,"Count":3,"Odder":{"a":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
    // Count stands between the two entries that nest too deep, so it is found only if reading
    // picks up correctly after the first one. The second holds 100000 levels inside an object,
    // which also tests that depth can't exhaust the stack.
    std::ofstream(std::filesystem::path(folder()) / "prefs.json") << deep;
    engine::LogCapture log;
    store.Open(folder());
    EXPECT_EQ(store.GetString("GameData"), "x") << "the record stays";
    EXPECT_EQ(store.GetInt("Count"), 3);
    EXPECT_FALSE(store.HasKey("Odd"));
    EXPECT_FALSE(store.HasKey("Odder"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'Odd', 'Odder' nest deeper than 64 levels"));
    EXPECT_TRUE(store.CanSave());
    auto copies = FilesStartingWith(folder(), "prefs.json.bad-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadWholeFile(copies[0]), deep) << "the original is copied aside byte for byte";
    ASSERT_TRUE(store.Save());
    store.Open(folder());
    EXPECT_EQ(store.GetString("GameData"), "x");
}

TEST_F(PreferenceStoreTest, AFileThatIsItselfNestedTooDeepIsSetAsideWhole) {
    std::filesystem::create_directories(folder());
    // The brackets balance, so this is well-formed JSON and depth is the only ground for refusing
    // it. The outermost value is the array itself, which leaves no entries to rescue.
    std::string deep = std::string(70000, '[') + std::string(70000, ']');
    std::ofstream(std::filesystem::path(folder()) / "prefs.json") << deep;
    engine::LogCapture log;
    store.Open(folder());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "nested deeper than 64 levels"));
    EXPECT_TRUE(store.CanSave());
    auto aside = FilesStartingWith(folder(), "prefs.json.bad-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadWholeFile(aside[0]), deep);
}

// What cannot be read as a file is refused at once with its name and kind, and left where it is:
// the player's real file may be behind it.
TEST_F(PreferenceStoreTest, APreferenceFileThatIsNoRegularFileIsRefusedAtOnceAndLeftAlone) {
    struct Case {
        const char* name;
        // Puts the case's object at the path of prefs.json. An ASSERT inside it leaves only the
        // lambda, so the loop goes on with the checks after a failed plant.
        std::function<void(const std::filesystem::path&)> plant;
        const char* said;
    } cases[] = {
        {"a FIFO nobody writes to", [](auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a named pipe (FIFO)"},
        {"a link to /dev/zero", [](auto& p) { std::filesystem::create_symlink("/dev/zero", p); }, "a character device"},
        {"a folder", [](auto& p) { std::filesystem::create_directory(p); }, "a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a symbolic link itself and does not follow it, so the link to
        // /dev/zero can be cleared like a file.
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        auto path = std::filesystem::path(folder()) / "prefs.json";
        c.plant(path);
        engine::LogCapture log;
        // Returning at all is part of the test: a plain blocking open of a FIFO waits for a
        // writer, and reading /dev/zero never reaches an end.
        store.Open(folder());
        EXPECT_FALSE(store.CanSave()) << "nothing is written over it";
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'" + path.string() + "' is " + c.said));
        EXPECT_TRUE(FilesStartingWith(folder(), "prefs.json.bad-").empty());
        std::error_code ec;
        // symlink_status looks at the link and not at its target. A plain exists would answer for
        // /dev/zero and say nothing about whether the link is still in the folder.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path, ec)));
    }
}

TEST_F(PreferenceStoreTest, ANumberIsReadAsTextWhenAskedForText) {
    store.Open(folder());
    store.SetInt("GameData", 5);
    EXPECT_EQ(store.GetText("GameData"), "5");
    store.SetString("Name", "x");
    EXPECT_EQ(store.GetText("Name"), "x");
    // A missing key gives no value at all, which keeps it distinct from a stored empty text.
    EXPECT_EQ(store.GetText("Missing"), std::nullopt);
}

TEST_F(PreferenceStoreTest, ATemporaryFileLeftByAKilledRunIsRemovedAtOpen) {
    std::filesystem::create_directories(folder());
    std::ofstream(std::filesystem::path(folder()) / "prefs.json") << R"({"Level":2})";
    // Cut off in the middle of a key, as an interrupted write would leave it. Level has to come
    // from the complete file beside it.
    std::ofstream(std::filesystem::path(folder()) / "prefs.json.tmp") << R"({"Le)";
    store.Open(folder());
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder()) / "prefs.json.tmp"));
}

TEST_F(PreferenceStoreTest, SavingReplacesALinkAtTheTemporaryNameInsteadOfWritingThroughIt) {
    store.Open(folder());
    std::string victim = (tempDir / "victim.txt").string();
    std::ofstream(victim) << "keep me";
    // Simply opening the temporary name for writing would follow this link and empty the victim
    // file. The save has to replace the link itself.
    std::filesystem::create_symlink(victim, store.FilePath() + ".tmp");
    store.SetInt("Level", 4);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadWholeFile(victim), "keep me");
    store.Open(folder());
    EXPECT_EQ(store.GetInt("Level"), 4);
}

TEST_F(PreferenceStoreTest, ADataFolderThatCannotBeUsedTurnsSavingOffAndSaysSoOnce) {
    std::filesystem::create_directories(tempDir / "loop");
    // Relative targets are resolved from the link's own folder, so a leads to b and b back to a,
    // and any path through them fails to resolve.
    std::filesystem::create_symlink("b", tempDir / "loop" / "a");
    std::filesystem::create_symlink("a", tempDir / "loop" / "b");
    std::filesystem::create_directories(tempDir / "locked");
    std::ofstream(tempDir / "plain-file") << "x";
    std::vector<std::string> folders = {
        (tempDir / "loop" / "a" / "data").string(),   // a link loop
        (tempDir / std::string(300, 'n')).string(),   // a name too long
        (tempDir / "plain-file" / "data").string(),   // a file where a folder should be
    };
    if (::geteuid() != 0) {  // permissions do not stop root
        std::filesystem::permissions(tempDir / "locked", std::filesystem::perms::none);
        folders.push_back((tempDir / "locked" / "data").string());
    }
    for (auto& f : folders) {
        SCOPED_TRACE(f.substr(0, 120));
        engine::LogCapture log;
        EXPECT_NO_THROW(store.Open(f));
        EXPECT_FALSE(store.CanSave());
        store.SetString("GameData", "{}");
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(store.GetString("GameData"), "{}") << "the game plays on with what it has in memory";
        // The capture covers Open and both failed saves, so a second error from any of the three
        // would break the count.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "will not be saved"));
    }
    // Gives access back so that the temporary folder can be listed and removed. The loop uses only
    // EXPECT checks, which don't leave the test, so a failed one still reaches this line.
    std::filesystem::permissions(tempDir / "locked", std::filesystem::perms::owner_all);
}

TEST_F(PreferenceStoreTest, AFailedSaveNamesTheSystemsReason) {
    store.Open(folder());
    store.SetString("GameData", "x");
    engine::LogCapture log;
    store.FailNextWriteAfter(0);
    EXPECT_FALSE(store.Save());
    // The expected wording comes from strerror because the system's text for a full disk differs
    // between platforms.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::strerror(ENOSPC)));
    EXPECT_FALSE(std::filesystem::exists(store.FilePath() + ".tmp")) << "no half-written file is left behind";
}

TEST_F(PreferenceStoreTest, QuittingSavesOnlyWhatChanged) {
    store.Open(folder());
    // True here means that nothing is left unsaved, not that a file was written.
    EXPECT_TRUE(store.SaveIfChanged());
    EXPECT_FALSE(std::filesystem::exists(store.FilePath())) << "nothing changed, nothing written";
    store.SetInt("Level", 3);
    EXPECT_TRUE(store.SaveIfChanged());
    store.Open(folder());
    EXPECT_EQ(store.GetInt("Level"), 3);
}

TEST_F(PreferenceStoreTest, ManyKeysSaveInTheSameLayout) {
    store.Open(folder());
    for (int i = 0; i < 2000; ++i) store.SetInt("k" + std::to_string(i), i);
    // The byte 0xff can't occur in UTF-8, and the JSON library's dump throws on it by default. The
    // store writes U+FFFD in its place, so one byte comes back as the three bytes ef bf bd.
    store.SetString("text", "a\"b\\c\n\xff");
    ASSERT_TRUE(store.Save());
    auto parsed = nlohmann::json::parse(ReadWholeFile(store.FilePath()));
    EXPECT_EQ(parsed.size(), 2001u);
    // Parsing and dumping again must give the same bytes. The library's object type sorts its
    // keys, so the store has to write them in that order too: k1, k10, k100, with k2 much later.
    EXPECT_EQ(ReadWholeFile(store.FilePath()), parsed.dump(2) + "\n");
    store.Open(folder());
    EXPECT_EQ(store.GetInt("k1999"), 1999);
    EXPECT_EQ(store.GetString("text"), "a\"b\\c\n\xef\xbf\xbd") << "a byte that is not UTF-8 no longer fails the save";
}

// Background saves: each save's outcome, in the order the saves were asked for, delivered on the
// thread that delivers (the main thread in the game), and the newest entries on disk.
class BackgroundSaveTest : public PreferenceStoreTest {
protected:
    struct Outcome {
        int save;
        bool ok;
        std::thread::id thread;
    };
    // Has no lock, which is sound only because the callbacks run on the test's own thread. A
    // callback run on the writer's thread would race with the checks.
    std::vector<Outcome> outcomes;
    // The callback holds the fixture's pointer, so it must be delivered while the test is still
    // alive.
    engine::PreferenceStore::Done Record(int save) {
        return [this, save](bool ok) { outcomes.push_back({save, ok, std::this_thread::get_id()}); };
    }
    // Looks at the file without going through the store, whose memory may be newer. With
    // exceptions turned off, text that doesn't parse gives a discarded value, which is no object
    // and so yields -1, as does an absent key. Tests must therefore not store -1 themselves.
    int StoredInt(const std::string& key) {
        auto j = nlohmann::json::parse(ReadWholeFile(store.FilePath()), nullptr, false);
        return j.is_object() && j.contains(key) ? j[key].get<int>() : -1;
    }
};

TEST_F(BackgroundSaveTest, SavesAreWrittenInOrderAndTheNewestEntriesWin) {
    store.Open(folder());
    for (int i = 0; i < 300; ++i) {
        store.SetInt("n", i);
        // Grows from 0 to 14950 characters, so the file differs in size from save to save and a
        // mix of old and new content would show.
        store.SetString("big", std::string(static_cast<size_t>(i) * 50, 'x'));
        store.SaveInBackground(Record(i));
        EXPECT_EQ(store.GetInt("n"), i) << "reads see the change at once";
    }
    store.Flush();
    ASSERT_EQ(outcomes.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(outcomes[i].save, i);
        EXPECT_TRUE(outcomes[i].ok);
        EXPECT_EQ(outcomes[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(StoredInt("n"), 299);
    // Saves asked for during a write may share the next one, so the number of writes has an upper
    // bound here but no exact value. Outcomes are still one for each save.
    EXPECT_LE(store.WriteCount(), 300u);
    store.Open(folder());
    EXPECT_EQ(store.GetInt("n"), 299);
    EXPECT_EQ(store.GetString("big").size(), 299u * 50);
}

TEST_F(BackgroundSaveTest, SavesAskedForDuringAWriteAreWrittenOnceWithTheNewestEntries) {
    store.Open(folder());
    store.SetInt("kept", 1);
    ASSERT_TRUE(store.Save());
    const uint64_t writes = store.WriteCount();
    store.HoldWrites(true);  // as if a long write were under way
    store.SetInt("n", 1);
    store.SaveInBackground(Record(1));
    store.SetInt("n", 2);
    // Present at the second save and deleted before the third. The shared write has to follow the
    // newest state; adding up the changes of each save would bring the key back.
    store.SetInt("gone", 2);
    store.SaveInBackground(Record(2));
    store.DeleteKey("gone");
    store.SetInt("n", 3);
    store.SaveInBackground(Record(3));
    // Hands over what is finished without waiting, so it can be called while writes are held.
    // Flush waits for pending writes and therefore comes only after the hold is released.
    store.DeliverFinished();
    EXPECT_TRUE(outcomes.empty()) << "nothing is reported before it is written";
    store.HoldWrites(false);
    store.Flush();
    EXPECT_EQ(store.WriteCount(), writes + 1) << "three saves, one write";
    ASSERT_EQ(outcomes.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(outcomes[i].save, i + 1);
    store.Open(folder());
    EXPECT_EQ(store.GetInt("n"), 3);
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_FALSE(store.HasKey("gone"));
}

TEST_F(BackgroundSaveTest, AFailedWriteIsReportedWhenDeliveredAndTheNextSaveRepairsTheFile) {
    store.Open(folder());
    store.SetInt("n", 1);
    ASSERT_TRUE(store.Save());
    std::vector<std::thread::id> errorThreads;
    // The sink refers to a local vector, so it is removed before the first ASSERT that could leave
    // the test. The filter on the disk-full text keeps unrelated errors out of the count.
    int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error && text.find(std::strerror(ENOSPC)) != std::string_view::npos)
            errorThreads.push_back(std::this_thread::get_id());
    });
    store.SetInt("n", 2);
    store.FailNextWriteAfter(3);
    store.SaveInBackground(Record(1));
    store.SaveInBackground(Record(2));  // nothing new: writes the same entries again
    store.Flush();
    engine::Log::RemoveSink(sink);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcomes[0].ok);
    EXPECT_EQ(outcomes[0].thread, std::this_thread::get_id());
    ASSERT_EQ(errorThreads.size(), 1u) << "the failure is logged once";
    EXPECT_EQ(errorThreads[0], std::this_thread::get_id()) << "logged where it is delivered, not on the writer's thread";
    // Only one write is set to fail, and timing decides who shares it. If both saves were waiting,
    // both fail and the file keeps 1; if the second got a write of its own, it succeeds and stores
    // 2. Only the first outcome is fixed.
    EXPECT_EQ(StoredInt("n"), outcomes[1].ok ? 2 : 1) << "the old file stays whole until a write succeeds";

    // The last write failing is a change still to save when quitting.
    store.SetInt("m", 5);
    store.FailNextWriteAfter(0);
    store.SaveInBackground(Record(3));
    store.Flush();
    EXPECT_FALSE(outcomes.back().ok);
    const uint64_t writes = store.WriteCount();
    // The failed background save must leave its entries marked as changed. If asking for the save
    // had cleared that mark, this call would write nothing and m would be lost on quitting.
    EXPECT_TRUE(store.SaveIfChanged());
    EXPECT_EQ(store.WriteCount(), writes + 1);
    EXPECT_EQ(StoredInt("m"), 5);
    EXPECT_TRUE(store.SaveIfChanged());
    EXPECT_EQ(store.WriteCount(), writes + 1) << "nothing left to save";
}

TEST_F(BackgroundSaveTest, AWindowedFrameDoesNotWaitForTheWriteAndAHeadlessOneDoes) {
    store.Open(folder());
    engine::Application::isHeadless = false;
    store.HoldWrites(true);  // a write that takes as long as it likes
    store.SetInt("n", 1);
    store.SaveInBackground(Record(1));
    // The write is held until after this call, so a frame that waited for it would never return.
    Frames(3);
    EXPECT_TRUE(outcomes.empty()) << "the frames went on while the file was being written";
    store.HoldWrites(false);
    // The writer finishes at a moment the test can't know, so it runs frame after frame until one
    // delivers the outcome. At 5 ms a round, 2000 rounds allow about 10 seconds before the test
    // fails.
    for (int i = 0; i < 2000 && outcomes.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Frames(1);
    }
    ASSERT_EQ(outcomes.size(), 1u) << "delivered by a later frame";
    EXPECT_EQ(outcomes[0].thread, std::this_thread::get_id());

    engine::Application::isHeadless = true;
    store.SetInt("n", 2);
    store.SaveInBackground(Record(2));
    // One frame must be enough here, with no polling. The hold has to be off by now, since a
    // headless frame waits for the write.
    Frames(1);
    ASSERT_EQ(outcomes.size(), 2u) << "a headless frame ends with its saves written, so runs repeat";
    EXPECT_EQ(StoredInt("n"), 2);
}

TEST_F(BackgroundSaveTest, QuittingWaitsForTheWriter) {
    store.Open(folder());
    engine::Application::isHeadless = false;
    store.HoldWrites(true);
    store.SetInt("n", 7);
    store.SaveInBackground(Record(1));
    // The writer is let go only after the quit has begun waiting (or soon after, on a slow machine:
    // either way the quit must not return before the file is written).
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        store.HoldWrites(false);
    });
    engine::Engine::Get().Shutdown();
    // Joined before the first ASSERT: leaving the test early with a thread still joinable would
    // end the whole process through std::terminate.
    release.join();
    ASSERT_EQ(outcomes.size(), 1u) << "the quit delivered the save's outcome";
    EXPECT_TRUE(outcomes[0].ok);
    EXPECT_EQ(StoredInt("n"), 7);
}

}  // namespace
