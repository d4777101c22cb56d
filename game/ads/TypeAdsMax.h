#pragma once

// Advertisement formats the mediation controller prepares, as flags (combine with |).
enum class TypeAdsMax : int {
    Inter = 1,
    Banner = 2,
    Reward = 4,
    Inter_Reward = 8,
    MRec = 16,
};

constexpr TypeAdsMax operator|(TypeAdsMax a, TypeAdsMax b) { return static_cast<TypeAdsMax>(static_cast<int>(a) | static_cast<int>(b)); }
constexpr bool HasFlag(TypeAdsMax set, TypeAdsMax flag) { return (static_cast<int>(set) & static_cast<int>(flag)) != 0; }
