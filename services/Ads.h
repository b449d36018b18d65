#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/MatchPorts.h"
#include "platform/engine/Component.h"
#include "services/ads/AdAdapter.h"

namespace gsd {

// The face of advertising to the rest of the game: starts the banner, retries failed loads after
// AD_LOAD_TRY_DELAY seconds of game time, renews a stale interstitial on resume, draws the banner at
// the bottom of the screen and the interstitial over everything, opens an ad's page on a press and
// destroys the ads at quit.
class Ads : public Component, public AdsPort {
public:
    static constexpr float AD_LOAD_TRY_DELAY = 30.0f;
    // Real seconds between two banners when the source has more than one.
    static constexpr float BANNER_ROTATION_DELAY = 30.0f;
    static constexpr std::string_view INTERSTITIAL_LOAD_TIME_KEY = "a_iallt";

    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    explicit Ads(std::unique_ptr<AdSource> source, WallClock wallClock = &std::chrono::system_clock::now);
    ~Ads() override;

    static Ads* Instance();

    bool IsBannerLoaded() const { return mAdapter.IsBannerLoaded(); }
    bool IsBannerLoading() const override { return mAdapter.IsBannerLoading(); }
    bool IsBannerVisible() const override { return mAdapter.BannerVisible(); }
    int BannerHeight() const override;
    bool ShowBannerWhenReady() const { return mAdapter.ShowBannerWhenReady(); }
    void SetShowBannerWhenReady(bool show) { mAdapter.SetShowBannerWhenReady(show); }
    bool IsInterstitialLoaded() const { return mAdapter.IsInterstitialLoaded(); }
    bool IsInterstitialShown() const { return mAdapter.ShownInterstitial() != nullptr; }

    void LoadBanner();
    void ShowBanner() override;
    void HideBanner();
    void ReloadBanner() override;

    void LoadInterstitial() override;
    void ShowInterstitial() override;
    void DestroyInterstitial() { mAdapter.DestroyInterstitial(); }

    void DestroyAds() { mAdapter.DestroyAds(); }

    void BannerFailedToLoad() { StartRoutine(TryLoadBanner(AD_LOAD_TRY_DELAY)); }
    void InterstitialFailedToLoad() { StartRoutine(TryLoadInterstitial(AD_LOAD_TRY_DELAY)); }

    // File time: 100 ns ticks since 1601-01-01 UTC, as the stored interstitial load time holds it.
    static std::int64_t ToFileTime(std::chrono::system_clock::time_point time);

protected:
    void Awake() override;
    void Start() override;
    void OnGUI() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    Routine TryLoadBanner(float delay);
    Routine TryLoadInterstitial(float delay);
    Routine RotateBanners();
    void RefreshStaleInterstitial();
    void DrawBanner(const AdCreative& banner);
    void DrawInterstitial(const AdCreative& interstitial);
    void Open(const AdCreative& creative);

    WallClock mWallClock;
    AdAdapter mAdapter;
    bool mBannerRequested = false;
    bool mInterstitialRequested = false;
};

}  // namespace gsd
