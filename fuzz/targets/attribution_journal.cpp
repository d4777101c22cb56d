// attribution_journal.jsonl as found in the data folder: an event sent after any earlier content
// lands on a line of its own and reads back whole; the events read from any text, sent again into
// a fresh journal, read back the same; reading never crashes however deep a line nests.
#include <memory>

#include "DataFolder.h"
#include "FuzzTarget.h"
#include "sdk/attribution/LocalAttributionJournal.h"

using sdk::LocalAttributionJournal;

namespace {
std::unique_ptr<fuzz::DataFolder> _folder;  // one for the run, removed at exit
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietHeadless();
    _folder = std::make_unique<fuzz::DataFolder>("journal");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = LocalAttributionJournal::JOURNAL_FILE;
    std::vector<std::string> problems;
    auto entries = LocalAttributionJournal::ParseJournal(fuzz::Text(data, size), problems);

    // The journal is read line by line, so the file after the append reads as the input's whole
    // lines followed by its last (perhaps torn, perhaps empty) line with the event after it. The
    // whole lines are the input's own bytes, left alone by the append: only the rest is parsed again.
    const std::string input = fuzz::Text(data, size);
    const size_t lastLine = input.rfind('\n') == std::string::npos ? 0 : input.rfind('\n') + 1;
    std::vector<std::string> lastProblems;
    auto lastEntries = LocalAttributionJournal::ParseJournal(input.substr(lastLine), lastProblems);

    _folder->Reset(name, data, size);
    {
        LocalAttributionJournal journal(_folder->path);
        journal.SendEvent("fuzz_event", {{"k", "v \"quoted\""}});
    }
    const std::string file = _folder->Read(name);
    FUZZ_CHECK(file.compare(0, lastLine, input, 0, lastLine) == 0);
    std::vector<std::string> after;
    auto appended = LocalAttributionJournal::ParseJournal(file.substr(lastLine), after);
    FUZZ_CHECK(!appended.empty());
    FUZZ_CHECK((appended.back() == LocalAttributionJournal::Entry{"fuzz_event", {{"k", "v \"quoted\""}}}));
    FUZZ_CHECK(appended.size() == lastEntries.size() + 1);
    FUZZ_CHECK(after.size() == lastProblems.size());

    _folder->Reset(name, nullptr, 0);
    {
        LocalAttributionJournal journal(_folder->path);
        for (auto& e : entries) journal.SendEvent(e.name, e.values);
    }
    std::vector<std::string> none;
    FUZZ_CHECK(LocalAttributionJournal::ParseJournal(_folder->Read(name), none) == entries);
    FUZZ_CHECK(none.empty());
    return 0;
}
