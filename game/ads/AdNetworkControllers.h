#pragma once
#include "engine/scene/Component.h"

// Scene components of ad networks the game no longer uses directly; scenes may still carry them.
namespace Z9::Sdk::Services::Ads {
class AdMobController : public engine::Component {};
}  // namespace Z9::Sdk::Services::Ads

namespace Corvane::Sdk::Services::Ads {
class MoPubController : public engine::Component {};
}  // namespace Corvane::Sdk::Services::Ads
