// attribution_journal.jsonl as found in the data folder: an event sent after any earlier content
// lands on a line of its own and reads back whole; the events read from any text, sent again into
// a fresh journal, read back the same; reading never crashes however deep a line nests.
#include "DataFolder.h"
#include "FuzzTarget.h"
#include "sdk/attribution/LocalAttributionJournal.h"

using sdk::LocalAttributionJournal;

namespace {
const fuzz::DataFolder* _folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietHeadless();
    _folder = new fuzz::DataFolder("journal");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = LocalAttributionJournal::JOURNAL_FILE;
    std::vector<std::string> problems;
    auto entries = LocalAttributionJournal::ParseJournal(fuzz::Text(data, size), problems);

    _folder->Reset(name, data, size);
    {
        LocalAttributionJournal journal(_folder->path);
        journal.SendEvent("fuzz_event", {{"k", "v \"quoted\""}});
    }
    std::vector<std::string> after;
    auto appended = LocalAttributionJournal::ParseJournal(_folder->Read(name), after);
    FUZZ_CHECK(!appended.empty());
    FUZZ_CHECK((appended.back() == LocalAttributionJournal::Entry{"fuzz_event", {{"k", "v \"quoted\""}}}));
    FUZZ_CHECK(appended.size() == entries.size() + 1);
    FUZZ_CHECK(after.size() == problems.size());

    _folder->Reset(name, nullptr, 0);
    {
        LocalAttributionJournal journal(_folder->path);
        for (auto& e : entries) journal.SendEvent(e.name, e.values);
    }
    std::vector<std::string> none;
    FUZZ_CHECK(LocalAttributionJournal::ParseJournal(_folder->Read(name), none) == entries);
    FUZZ_CHECK(none.empty());
    _folder->Remove();
    return 0;
}
