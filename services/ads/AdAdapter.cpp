/*
 * Tracks one banner and one interstitial from request to display. Loads go to mSource and answer
 * later through a callback, which is ignored if its generation number is no longer current.
 * Whether the banner is wanted (mShowBannerWhenReady) is kept apart from whether it is loaded and
 * visible, so showing can be asked for before the ad arrives. Visibility changes pass through
 * SetBannerVisible, which raises the event.
 */
#include "services/ads/AdAdapter.h"

#include "board_ui/ScreenUtil.h"
#include "shell/EventHandler.h"

namespace gsd {

AdAdapter::AdAdapter(std::unique_ptr<AdSource> source, Failures failures)
    : mFailures(std::move(failures)), mSource(std::move(source)) {}

AdAdapter::~AdAdapter() { mSource->Close(); }

void AdAdapter::LoadBanner() {
    // A banner already on screen stays there while its replacement loads; a failed load then hides
    // it.
    mBannerLoaded = false;
    mIsBannerLoading = true;
    mSource->LoadBanner([this, generation = mBannerGeneration](std::optional<AdCreative> creative) {
        if (generation == mBannerGeneration) OnBannerLoaded(std::move(creative));
    });
}

void AdAdapter::OnBannerLoaded(std::optional<AdCreative> creative) {
    mIsBannerLoading = false;
    if (!creative) {
        mBannerLoaded = false;
        SetBannerVisible(false);
        if (mFailures.banner) mFailures.banner();
        return;
    }
    mBanner = std::move(creative);
    mBannerLoaded = true;
    // The hiding branch matters too: SetShowBannerWhenReady(false) by itself leaves a visible
    // banner up until this point.
    if (mShowBannerWhenReady)
        ShowBanner();
    else
        HideBanner();
}

void AdAdapter::ShowBanner() {
    mShowBannerWhenReady = true;
    if (IsBannerLoaded()) SetBannerVisible(true);
}

void AdAdapter::HideBanner() {
    mShowBannerWhenReady = false;
    if (mBanner) SetBannerVisible(false);
}

void AdAdapter::DestroyBanner() {
    SetBannerVisible(false);
    mBannerLoaded = mIsBannerLoading = false;
    mBanner.reset();
    // A load begun at generation 0 finds 1 here when it answers, and its creative is discarded.
    ++mBannerGeneration;
}

void AdAdapter::RotateBanner() {
    if (!IsBannerLoaded() || mIsBannerLoading) return;
    mSource->LoadBanner([this, generation = mBannerGeneration](std::optional<AdCreative> creative) {
        // A failed rotation keeps the current creative and reports nothing.
        if (generation == mBannerGeneration && creative && mBanner) mBanner = std::move(creative);
    });
}

void AdAdapter::SetBannerVisible(bool visible) {
    if (visible == mBannerVisible) return;
    mBannerVisible = visible;
    EventHandler::OnAdBannerVisibilityChanged(visible);
}

float AdAdapter::BannerTypeHeight() {
    const float h = static_cast<float>(ScreenUtil::height());
    const float dpi = ScreenUtil::dpi();
    const float diagonal = ScreenUtil::displaySize();
    const bool portrait = ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Portrait;
    if (diagonal > 0.0f && dpi > 0.0f) {
        // Pixels become density-independent ones at 160 per inch: 1080 pixels at 480 dpi are 360,
        // so a 6 inch landscape screen gets the height 32, which BannerHeight turns back into 96
        // pixels.
        const float heightDp = h / (dpi / 160.0f);
        if (portrait && diagonal < 7.0f) return BANNER_HEIGHT_UNDER_720;
        if (heightDp <= 400.0f && diagonal < 7.0f) return BANNER_HEIGHT_UNDER_400;
        return heightDp <= 720.0f ? BANNER_HEIGHT_UNDER_720 : BANNER_HEIGHT_OVER_720;
    }
    // Without a density or a diagonal, the raw pixel height is compared instead.
    if (portrait && h <= 1080.0f) return BANNER_HEIGHT_UNDER_720;
    if (h <= 400.0f) return BANNER_HEIGHT_UNDER_400;
    return h <= 720.0f ? BANNER_HEIGHT_UNDER_720 : BANNER_HEIGHT_OVER_720;
}

float AdAdapter::BannerHeight() const {
    if (!mBannerVisible) return 0.0f;
    const float dpi = ScreenUtil::dpi();
    return dpi > 0.0f ? BannerTypeHeight() * (dpi / 160.0f) : BannerTypeHeight();
}

void AdAdapter::LoadInterstitial() {
    mIsInterstitialLoading = true;
    mSource->LoadInterstitial([this, generation = mInterstitialGeneration](std::optional<AdCreative> creative) {
        if (generation == mInterstitialGeneration) OnInterstitialLoaded(std::move(creative));
    });
}

void AdAdapter::OnInterstitialLoaded(std::optional<AdCreative> creative) {
    mIsInterstitialLoading = false;
    if (!creative) {
        if (mFailures.interstitial) mFailures.interstitial();
        return;
    }
    mInterstitial = std::move(creative);
}

bool AdAdapter::ShowInterstitial() {
    if (!mInterstitial) return false;
    mShownInterstitial = std::move(mInterstitial);
    // Moving from an optional leaves it engaged, so without this reset IsInterstitialLoaded would
    // still say true.
    mInterstitial.reset();
    return true;
}

void AdAdapter::DestroyInterstitial() {
    mIsInterstitialLoading = false;
    mInterstitial.reset();
    mShownInterstitial.reset();
    ++mInterstitialGeneration;
}

void AdAdapter::DestroyAds() {
    DestroyBanner();
    DestroyInterstitial();
    mSource->Close();
}

}  // namespace gsd
