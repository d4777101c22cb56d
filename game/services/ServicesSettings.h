#pragma once
#include <string>

#include "game/services/FBManager.h"

// Build settings of the outside services, read from assets/config/services.json (the attribution
// developer key is with the other keys in the ad settings, game/ads/AdsSettings.h).
struct ServicesSettings {
    FBSettings social;

    // The settings file, read once; missing or unreadable: empty values and a warning.
    static const ServicesSettings& Get();
    static ServicesSettings Parse(const std::string& text, std::string& error);
};
