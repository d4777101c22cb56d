/*
 * Registers two empty components by name, so that scenes carrying them can still be built.
 */
#include "game/ads/AdNetworkControllers.h"

#include "engine/data/ComponentRegistry.h"

using Corvane::Sdk::Services::Ads::MoPubController;
using Z9::Sdk::Services::Ads::AdMobController;

HAUL_COMPONENT(AdMobController) {}
HAUL_COMPONENT(MoPubController) {}
