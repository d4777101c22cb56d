/*
 * Turns the services' JSON text into settings, keeping whatever could be read and describing the
 * first problem in a message. Parse works on any text; Get runs it once on the settings file and
 * gives later callers the same object.
 */
#include "game/services/ServicesSettings.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/data/Assets.h"

ServicesSettings ServicesSettings::Parse(const std::string& text, std::string& error) {
    ServicesSettings s;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "it is not a JSON object";
        return s;
    }
    // A missing key keeps its default without complaint. A wrong type is noted only while `error`
    // is empty, so callers pass it in empty; the remaining keys are still read.
    auto read = [&](const char* key, std::string& out) {
        if (!j.contains(key)) return;
        if (j[key].is_string()) out = j[key].get<std::string>();
        else if (error.empty()) error = std::string("\"") + key + "\" is not a text";
    };
    read("shareTitle", s.social.shareTitle);
    read("shareLink", s.social.shareLink);
    read("sharePicture", s.social.sharePicture);
    read("likedPageId", s.social.likedPageId);
    return s;
}

const ServicesSettings& ServicesSettings::Get() {
    static ServicesSettings settings;
    static std::once_flag once;
    // A failed read is not tried again, and callers arriving meanwhile wait until the lambda is
    // done.
    std::call_once(once, [] {
        std::string path = engine::Assets::Path("config/services.json");
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        std::string error = in ? "" : "it cannot be opened";
        if (in) settings = Parse(text.str(), error);
        if (!error.empty()) engine::Log::Warning("Services settings " + path + ": " + error + "; the services start without them");
    });
    return settings;
}
