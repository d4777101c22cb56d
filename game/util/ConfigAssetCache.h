#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/app/Log.h"
#include "engine/data/Assets.h"
#include "engine/data/JsonExcerpt.h"

// Loading of the configuration data assets in assets/config/: each NAME.json is read and parsed once
// (by T::FromText) and the result is shared by everyone who asks for NAME.
template <class T>
class ConfigAssetCache {
public:
    static constexpr size_t MAX_NAME = 200;  // a file name, ".json" and all, stays within NAME_MAX

    // Asset names are plain file names: letters, digits, '_' and '-'.
    static bool IsValidName(std::string_view name) {
        if (name.empty() || name.size() > MAX_NAME) return false;
        for (char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
                return false;
        return true;
    }

    // nullptr with a logged error (naming the file) when the name, the file or its contents are refused.
    static std::shared_ptr<const T> Load(const std::string& name, std::string_view kind) {
        std::lock_guard lock(Mutex());
        auto& cache = Cache();
        if (auto it = cache.find(name); it != cache.end()) return it->second;
        if (!IsValidName(name)) {
            engine::Log::Error(std::string(kind) + ": '" + engine::TextExcerpt(name) + "' is not a valid asset name");
            return nullptr;
        }
        const std::string file = "config/" + name + ".json";
        auto text = engine::Assets::ReadText(file);
        if (!text) return nullptr;  // Assets has logged why
        std::string error;
        std::shared_ptr<const T> asset = T::FromText(*text, &error);
        if (!asset) {
            engine::Log::Error(std::string(kind) + " " + file + " refused: " + error);
            return nullptr;
        }
        cache.emplace(name, asset);
        return asset;
    }

    static void Purge() {
        std::lock_guard lock(Mutex());
        Cache().clear();
    }

private:
    static std::map<std::string, std::shared_ptr<const T>>& Cache() {
        static std::map<std::string, std::shared_ptr<const T>> _cache;
        return _cache;
    }
    static std::mutex& Mutex() {
        static std::mutex _mutex;
        return _mutex;
    }
};
