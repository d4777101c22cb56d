#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "sdk/attribution/LocalAttributionJournal.h"
#include "support/EngineTest.h"

using sdk::LocalAttributionJournal;

namespace {

class LocalAttributionJournalTest : public EngineTest {
protected:
    std::string folder() const { return (tempDir / "data").string(); }
    std::string Read(const char* name) const {
        std::ifstream in(tempDir / "data" / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LocalAttributionJournalTest, TheDeviceIdIsMadeOnceAndKept) {
    std::string id = LocalAttributionJournal(folder()).GetDeviceId();
    EXPECT_TRUE(LocalAttributionJournal::IsDeviceId(id)) << id;
    EXPECT_EQ(LocalAttributionJournal(folder()).GetDeviceId(), id) << "a later start reads the same one";
    EXPECT_EQ(Read(LocalAttributionJournal::DEVICE_ID_FILE), id + "\n");
}

TEST_F(LocalAttributionJournalTest, AnUnreadableIdIsReplaced) {
    WriteFile(std::string("data/") + LocalAttributionJournal::DEVICE_ID_FILE, "not an id\n");
    std::string id = LocalAttributionJournal(folder()).GetDeviceId();
    EXPECT_TRUE(LocalAttributionJournal::IsDeviceId(id));
    EXPECT_EQ(LocalAttributionJournal(folder()).GetDeviceId(), id);
}

TEST_F(LocalAttributionJournalTest, EventsGoToTheTraceAndTheJournal) {
    std::vector<nlohmann::json> traced;
    engine::Trace::SetListener([&](const std::string& line) { traced.push_back(nlohmann::json::parse(line)); });
    LocalAttributionJournal journal(folder());
    journal.GetDeviceId();  // makes the folder
    journal.SendEvent("event_interstitial_ad_impression", {{"event_interstitial_ad_impression", "Play \"enough\""}});
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0]["event"], "attribution");
    EXPECT_EQ(traced[0]["name"], "event_interstitial_ad_impression");
    EXPECT_EQ(traced[0]["values"]["event_interstitial_ad_impression"], "Play \"enough\"");
    auto line = nlohmann::json::parse(Read(LocalAttributionJournal::JOURNAL_FILE));
    EXPECT_EQ(line["values"], traced[0]["values"]);
}

TEST_F(LocalAttributionJournalTest, StartsOnlyWithAWellFormedKeyAndNeverWritesIt) {
    struct Case {
        const char* name;
        std::string key;
        bool init;
        bool started;
    } cases[] = {
        {"22 letters and digits", "pDFb2vRtzWmM2MfivDj19I", true, true},
        {"no key", "", true, false},
        {"too short", "pDFb2vRtzWmM2MfivDj19", true, false},
        {"not only letters and digits", "pDFb2vRtzWmM2Mfi-Dj19I", true, false},
        {"started without init", "pDFb2vRtzWmM2MfivDj19I", false, false},
    };
    std::vector<std::string> traced;
    engine::Trace::SetListener([&](const std::string& line) { traced.push_back(line); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        traced.clear();
        engine::LogCapture log;
        LocalAttributionJournal journal(folder());
        journal.GetDeviceId();  // makes the folder
        journal.SetIsDebug(true);
        if (c.init) journal.InitSDK(c.key, "", nullptr);
        journal.StartSDK();
        journal.StartSDK();
        journal.SendEvent("event_video_reward_clicked", {{"clicked_video", "Skip"}});
        EXPECT_EQ(journal.Started(), c.started);
        EXPECT_EQ(log.Count(engine::LogLevel::Info), c.started ? 1 : 0) << "one start line, however often it is asked";
        EXPECT_EQ(log.Contains("Install attribution: started (debug logging on)"), c.started);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.init && !c.started ? 1 : 0);
        EXPECT_FALSE(traced.empty()) << "events are journalled, started or not";
        if (c.key.empty()) continue;
        for (auto& e : log.Entries()) EXPECT_EQ(e.text.find(c.key), std::string::npos) << e.text;
        for (auto& t : traced) EXPECT_EQ(t.find(c.key), std::string::npos) << t;
        EXPECT_EQ(Read(LocalAttributionJournal::JOURNAL_FILE).find(c.key), std::string::npos);
    }
}

}  // namespace
