#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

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

}  // namespace
