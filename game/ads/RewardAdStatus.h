#pragma once

// Result of a rewarded request.
enum class RewardAdStatus {
    NoInternet = 0,                   // no network; nothing was shown
    ShowVideoReward = 1,              // a rewarded video was ready and its display was asked for
    ShowInterstitialReward = 2,       // no rewarded video; a substitute was ready and taken
    NoVideoNoInterstitialReward = 3,  // nothing was ready; loads were started
};

const char* ToString(RewardAdStatus status);
