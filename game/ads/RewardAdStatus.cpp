/*
 * Gives a RewardAdStatus as text spelled like its enumerator, or an empty string for a number
 * outside the enum.
 */
#include "game/ads/RewardAdStatus.h"

const char* ToString(RewardAdStatus status) {
    switch (status) {
        case RewardAdStatus::NoInternet: return "NoInternet";
        case RewardAdStatus::ShowVideoReward: return "ShowVideoReward";
        case RewardAdStatus::ShowInterstitialReward: return "ShowInterstitialReward";
        case RewardAdStatus::NoVideoNoInterstitialReward: return "NoVideoNoInterstitialReward";
    }
    return "";
}
