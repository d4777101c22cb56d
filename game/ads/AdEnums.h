#pragma once

namespace Corvane::Sdk::Services::Ads {

// The enumerations of the advertising layer. Only ShowType carries meaning in the game (its values
// are the advertisement kinds the facade takes); the others are shared vocabulary.
class AdEnums {
public:
    enum class OS { NONE = 0, ANDROID = 1, IOS = 2 };
    enum class AdLogStatus { VIEW_ONLY = 1, CLICK = 2 };
    enum class Orientation { UNKNOWN = 0, PORTRAIT = 1, LANDSCAPE = 2 };
    enum class ShowType { NO_AD = 0, INTERSTITIAL = 1, INTERSTITIAL_REWARD = 4, VIDEO_REWARD = 2, BANNER = 3 };
    enum class ImageType { MORE_GAME_BACKGROUND = 0, MORE_GAME_ICON = 1, POPUP = 2, BUBBLE = 3 };
    enum class ScreenRatio { UNKNOW = 0, RATIO_169 = 1, RATIO_43 = 2 };
    enum class VideoRewardResponse { LOADED = 0, FAILED_TO_LOAD = 1, OPENING = 2, STARTED = 3, REWARDED = 4, CLOSED = 5, LEAVING_APP = 6 };
    enum class BannerResponse { LOADED = 0, FAILED_TO_LOAD = 1, OPENING = 2, CLOSED = 3, LEAVING_APP = 4 };
};

}  // namespace Corvane::Sdk::Services::Ads
