/*
 * Keeps a process-wide table from clip name to maker and made clip, and reads clip names from
 * scene data. Register stores the maker, Find runs it on the first request and keeps the result,
 * and ReadValue turns a JSON name into that clip. One mutex guards the table.
 */
#include "engine/audio/AudioClipLibrary.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

namespace {
struct Entry {
    AudioClipLibrary::Maker maker;
    std::shared_ptr<const AudioClip> clip;
};
struct Library {
    std::mutex mutex;
    std::map<std::string, Entry> entries;
};
Library& Lib() {
    static Library* library = new Library();  // clips may be released after OpenAL has gone at exit
    return *library;
}
}  // namespace

void AudioClipLibrary::Register(const std::string& name, Maker maker) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    // Replacing a name also drops its kept clip; whoever already holds the old one keeps it alive.
    lib.entries[name] = Entry{std::move(maker), nullptr};
}

bool AudioClipLibrary::Has(const std::string& name) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return lib.entries.count(name) != 0;
}

std::shared_ptr<const AudioClip> AudioClipLibrary::Find(const std::string& name) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    auto it = lib.entries.find(name);
    if (it == lib.entries.end()) return nullptr;
    // The maker runs under the library's mutex, so it must not call the library. If it returns
    // null, the next Find runs it again.
    if (!it->second.clip && it->second.maker) it->second.clip = it->second.maker();
    return it->second.clip;
}

std::vector<std::string> AudioClipLibrary::Names() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    std::vector<std::string> names;
    for (auto& [name, entry] : lib.entries) names.push_back(name);
    return names;
}

bool ReadValue(const nlohmann::json& j, std::shared_ptr<const AudioClip>& out, BindContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.error = "expected the name of a sound clip";
        return false;
    }
    const std::string name = j.get<std::string>();
    if (name.empty()) {
        out = nullptr;
        return true;
    }
    // An unknown name also overwrites out, with null; a wrong JSON type above leaves it untouched.
    out = AudioClipLibrary::Find(name);
    if (!out) {
        std::string known;
        for (const std::string& n : AudioClipLibrary::Names()) known += (known.empty() ? "" : ", ") + n;
        ctx.error = "unknown sound clip '" + name + "' (known: " + (known.empty() ? "none" : known) + ")";
        return false;
    }
    return true;
}

}  // namespace engine
