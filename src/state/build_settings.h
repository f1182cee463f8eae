#pragma once
// Build settings of this game: store identity and addresses, ad unit ids and the secondary ad
// network's game id. Changed per release build, never at run time.
namespace ys::build {

inline constexpr const char* kPackageName = "com.yardshift.workvehicles";
inline constexpr const char* kStoreDetailsPrefix = "https://play.google.com/store/apps/details?id=";
inline constexpr const char* kMoreAppsLink = "https://play.google.com/store/apps/developer?id=Yard+Shift+Games";

// Unit ids of the primary ad network, used when the scene wires none.
inline constexpr const char* kPrimaryInterstitial1 = "ys-primary-app~1001/interstitial-1";
inline constexpr const char* kPrimaryInterstitial2 = "ys-primary-app~1001/interstitial-2";
inline constexpr const char* kPrimaryInterstitial3 = "ys-primary-app~1001/interstitial-3";
inline constexpr const char* kPrimaryBanner1 = "ys-primary-app~1001/banner-1";
inline constexpr const char* kPrimaryBanner2 = "ys-primary-app~1001/banner-2";
inline constexpr const char* kPrimaryBigBanner = "ys-primary-app~1001/big-banner";
inline constexpr const char* kPrimaryRewarded = "ys-primary-app~1001/rewarded";

// Game id of the secondary ad network.
inline constexpr const char* kSecondaryGameId = "5012345";

}  // namespace ys::build
