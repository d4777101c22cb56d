#pragma once
#include <string>

#include "game/services/FBManager.h"

// Build settings of the outside services, read from assets/config/services.json. The keys in it are
// secrets of the build: nothing writes them to the log or the trace.
struct ServicesSettings {
    std::string attributionDevKey;
    FBSettings social;

    // The settings file, read once; missing or unreadable: empty values and a warning.
    static const ServicesSettings& Get();
    static ServicesSettings Parse(const std::string& text, std::string& error);
};
