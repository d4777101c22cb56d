#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class AudioClip;
class BindContext;

// Named clips that scene data can refer to. Content modules register a maker per name; the clip is
// made on first request and kept for the rest of the process.
class AudioClipLibrary {
public:
    using Maker = std::function<std::shared_ptr<const AudioClip>()>;
    // Registers (or replaces) the maker for `name`.
    static void Register(const std::string& name, Maker maker);
    static bool Has(const std::string& name);
    // The clip of that name (nullptr if none is registered).
    static std::shared_ptr<const AudioClip> Find(const std::string& name);
    static std::vector<std::string> Names();
};

// Scene field reader for clips: the field holds the clip's registered name ("" or null: no clip).
bool ReadValue(const nlohmann::json& j, std::shared_ptr<const AudioClip>& out, BindContext& ctx);

}  // namespace engine
