#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/attribution/AttributionSdk.h"

namespace sdk {

// The desktop attribution SDK. It starts only with a developer key of the right form (22 letters
// and digits) and logs that it started, never the key. The device identifier is made once and kept
// in "attribution_device_id" of the data folder; each event goes to the trace as "attribution"
// (name, values) and is appended as one JSON line to "attribution_journal.jsonl" there, started or
// not (the journal is where a real SDK would queue them until it can send).
class LocalAttributionJournal : public AttributionSdk {
public:
    static constexpr const char* DEVICE_ID_FILE = "attribution_device_id";
    static constexpr const char* JOURNAL_FILE = "attribution_journal.jsonl";

    // `folder`: where the files live ("": the application's data folder at the time of use).
    explicit LocalAttributionJournal(std::string folder = "");

    void SetIsDebug(bool debug) override;
    void InitSDK(const std::string& devKey, const std::string& appId, AttributionReceiver* receiver) override;
    void StartSDK() override;
    std::string GetDeviceId() override;
    void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) override;
    bool Started() const;

    // A well-formed identifier: 8-4-4-4-12 lower-case hexadecimal digits.
    static bool IsDeviceId(const std::string& text);
    // A developer key of the form the SDK accepts: 22 letters and digits.
    static bool IsDevKey(const std::string& text);

    // One event as the journal keeps it.
    struct Entry {
        std::string name;
        std::map<std::string, std::string> values;
        bool operator==(const Entry&) const = default;
    };
    // The events of a journal's text, in order. A line that is not an event (torn by a kill, edited,
    // nested deeper than any event) is skipped and named in `problems` ("line 3: ...").
    static std::vector<Entry> ParseJournal(const std::string& text, std::vector<std::string>& problems);
    // The identifier a device-id file's text holds (its first line), if it is one.
    static std::optional<std::string> ParseDeviceId(const std::string& text);

private:
    std::string Folder() const;
    mutable std::mutex mutex;
    std::string folder;
    std::optional<std::string> deviceId;
    bool debug = false, initialised = false, keyOk = false, started = false, journalFailed = false;
};

}  // namespace sdk
