#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "services/ads/AdSource.h"

namespace gsd {

// The banner and the interstitial of one ad source and their states: none, loading, loaded (the
// banner shown or hidden), destroyed. Raises the banner visibility event, only when the banner's
// visibility really changes. Frame thread only.
class AdAdapter {
public:
    static constexpr float BANNER_HEIGHT_UNDER_400 = 32.0f;
    static constexpr float BANNER_HEIGHT_UNDER_720 = 50.0f;
    static constexpr float BANNER_HEIGHT_OVER_720 = 90.0f;

    struct Failures {
        std::function<void()> banner;
        std::function<void()> interstitial;
    };

    AdAdapter(std::unique_ptr<AdSource> source, Failures failures);
    ~AdAdapter();
    AdAdapter(const AdAdapter&) = delete;
    AdAdapter& operator=(const AdAdapter&) = delete;

    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    // Another creative in the place of the loaded banner, without hiding it meanwhile.
    void RotateBanner();

    bool BannerVisible() const { return mBannerVisible; }
    bool ShowBannerWhenReady() const { return mShowBannerWhenReady; }
    void SetShowBannerWhenReady(bool show) { mShowBannerWhenReady = show; }
    bool IsBannerLoaded() const { return mBanner.has_value() && mBannerLoaded; }
    bool IsBannerLoading() const { return mIsBannerLoading; }
    // Density-independent pixels, from the running scene's screen.
    static float BannerTypeHeight();
    // Screen pixels; 0 while the banner is not visible.
    float BannerHeight() const;
    const AdCreative* Banner() const { return mBannerVisible && mBanner ? &*mBanner : nullptr; }

    void LoadInterstitial();
    // True when a loaded interstitial was put on screen.
    bool ShowInterstitial();
    bool IsInterstitialLoaded() const { return mInterstitial.has_value(); }
    bool IsInterstitialLoading() const { return mIsInterstitialLoading; }
    void DestroyInterstitial();
    // The interstitial on screen, until the player closes it.
    const AdCreative* ShownInterstitial() const { return mShownInterstitial ? &*mShownInterstitial : nullptr; }
    void CloseInterstitial() { mShownInterstitial.reset(); }

    void DestroyAds();

private:
    void SetBannerVisible(bool visible);
    void OnBannerLoaded(std::optional<AdCreative> creative);
    void OnInterstitialLoaded(std::optional<AdCreative> creative);

    Failures mFailures;
    // Bumped when an ad is destroyed, so the answer of a load started before is dropped.
    int mBannerGeneration = 0;
    int mInterstitialGeneration = 0;

    std::optional<AdCreative> mBanner;
    bool mBannerVisible = false;
    bool mBannerLoaded = false;
    bool mIsBannerLoading = false;
    bool mShowBannerWhenReady = true;

    std::optional<AdCreative> mInterstitial;
    std::optional<AdCreative> mShownInterstitial;
    bool mIsInterstitialLoading = false;

    std::unique_ptr<AdSource> mSource;  // last: gone before the state its answers touch
};

}  // namespace gsd
