/*
 * Drives an AdAdapter from the component callbacks and draws its current ads with the
 * immediate-mode Gui. Start asks for a banner and begins the rotation; a failed load comes back
 * through the callbacks given to the adapter, which start a delayed retry. OnGUI draws what the
 * adapter holds and turns presses into Open. Loading an interstitial also stores the time, which
 * the check on resume reads to decide whether to load a new one.
 */
#include "services/Ads.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/engine/Scene.h"
#include "shell/Error.h"
#include "shell/Prefs.h"

namespace gsd {

namespace {

constexpr std::int64_t FILE_TIME_TICKS_PER_SECOND = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t FILE_TIME_UNIX_EPOCH_SECONDS = 11'644'473'600;
constexpr double STALE_INTERSTITIAL_SECONDS = 30.0 * 60.0;
constexpr int BANNER_DEPTH = -10;
constexpr int INTERSTITIAL_DEPTH = -20;
constexpr UiColor BANNER_FILL{0.03f, 0.1f, 0.19f, 1.0f};

// The left part of the rectangle that the picture fills at the rectangle's height.
UiRect FitLeft(const UiRect& area, const Texture& picture) {
    // A picture without a size gets no width, which avoids a division by zero and leaves the whole
    // area to the title.
    if (picture.width <= 0 || picture.height <= 0) return {area.x, area.y, 0.0f, area.height};
    // In an area of 800 x 100, a 320 x 50 picture gets min(800, 640) = 640, and the title the
    // remaining 160.
    const float width = std::min(area.width, area.height * static_cast<float>(picture.width) /
                                                 static_cast<float>(picture.height));
    return {area.x, area.y, width, area.height};
}

GuiStyle Plate(UiColor fill, int fontSize, UiAlignment alignment) {
    GuiStyle style;
    // Hover looks the same as normal, so a plate does not change under the pointer.
    style.normal.fill = style.hover.fill = fill;
    style.normal.textColor = style.hover.textColor = {0.92f, 0.96f, 1.0f, 1.0f};
    // Callers pass 0 for plates that show no text, and a small height can truncate to 0 as well.
    style.fontSize = std::max(1, fontSize);
    style.alignment = alignment;
    style.richText = false;
    return style;
}

}  // namespace

Ads::Ads(std::unique_ptr<AdSource> source, WallClock wallClock)
    : mWallClock(std::move(wallClock)),
      mAdapter(std::move(source), {[this] { BannerFailedToLoad(); }, [this] { InterstitialFailedToLoad(); }}) {}

Ads::~Ads() {
    GetScene().UnregisterInstance<Ads>(this);
    GetScene().UnregisterInstance<AdsPort>(this);
}

Ads* Ads::Instance() { return CurrentInstance<Ads>(); }

void Ads::Awake() {
    // Registered under both types, so a lookup by AdsPort finds the same object; the destructor
    // has to undo both.
    GetScene().RegisterInstance<Ads>(this);
    GetScene().RegisterInstance<AdsPort>(this);
}

void Ads::Start() {
    // Set before the load, so the wish to show is in place even if the banner arrives at once.
    mAdapter.SetShowBannerWhenReady(true);
    LoadBanner();
    StartRoutine(RotateBanners());
}

// Adding 0.5 before the cast rounds to the nearest pixel: 49.6 becomes 50, not 49.
int Ads::BannerHeight() const { return static_cast<int>(mAdapter.BannerHeight() + 0.5f); }

void Ads::LoadBanner() {
    mBannerRequested = true;
    mAdapter.LoadBanner();
}

void Ads::ShowBanner() {
    if (mAdapter.IsBannerLoaded()) {
        mAdapter.ShowBanner();
        return;
    }
    // With no banner loaded, the adapter keeps the wish to show, and a load starts only if none is
    // under way.
    mAdapter.SetShowBannerWhenReady(true);
    if (!mAdapter.IsBannerLoading()) mAdapter.LoadBanner();
}

void Ads::HideBanner() {
    // Cleared even when no banner is visible, so one that is still loading does not appear after
    // the call.
    mAdapter.SetShowBannerWhenReady(false);
    if (mAdapter.BannerVisible()) mAdapter.HideBanner();
}

void Ads::ReloadBanner() {
    // Nothing is reloaded until LoadBanner has run once.
    if (!mBannerRequested) return;
    mAdapter.DestroyBanner();
    LoadBanner();
}

void Ads::LoadInterstitial() {
    mInterstitialRequested = true;
    mAdapter.LoadInterstitial();
    // Stores the time of the request, not of the ad's arrival, so the age is counted from here.
    Prefs::Save(INTERSTITIAL_LOAD_TIME_KEY, std::to_string(ToFileTime(mWallClock())));
}

void Ads::ShowInterstitial() {
    if (!mInterstitialRequested) return;
    // One request allows one show: a second call does nothing until LoadInterstitial runs again.
    mInterstitialRequested = false;
    mAdapter.ShowInterstitial();
}

std::int64_t Ads::ToFileTime(std::chrono::system_clock::time_point time) {
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
        time.time_since_epoch());
    // The Unix epoch itself gives 116'444'736'000'000'000 ticks, and each second after it adds
    // 10'000'000.
    return ticks.count() + FILE_TIME_UNIX_EPOCH_SECONDS * FILE_TIME_TICKS_PER_SECOND;
}

// Runs once per failure. If the new load fails too, the callback starts another routine, so the
// retries go on until a load succeeds or the routines are stopped.
Routine Ads::TryLoadBanner(float delay) {
    co_await Seconds{delay};
    LoadBanner();
}

Routine Ads::TryLoadInterstitial(float delay) {
    co_await Seconds{delay};
    LoadInterstitial();
}

// Real time, so a paused game does not spin through banners; the window sleeps in between.
Routine Ads::RotateBanners() {
    // Has no exit of its own; StopAllRoutines ends it at quit.
    for (;;) {
        co_await RealSeconds{BANNER_ROTATION_DELAY};
        mAdapter.RotateBanner();
    }
}

void Ads::OnApplicationPause(bool paused) {
    if (!paused) RefreshStaleInterstitial();
}

void Ads::RefreshStaleInterstitial() {
    if (!mAdapter.IsInterstitialLoaded()) return;
    const std::string stored = Prefs::Load(INTERSTITIAL_LOAD_TIME_KEY, "");
    if (stored.empty()) return;
    std::int64_t fileTime = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), fileTime);
    // from_chars stops at the first character that is not a digit without an error, so "123abc"
    // would pass as 123 but for the comparison of end.
    if (error != std::errc{} || end != stored.data() + stored.size()) {
        Error("Ads", "RefreshStaleInterstitial", "fileTime-parse-error", false);
        return;
    }
    const double age =
        static_cast<double>(ToFileTime(mWallClock()) - fileTime) / static_cast<double>(FILE_TIME_TICKS_PER_SECOND);
    // The wall clock can be set back after the load, which makes the age negative; that is
    // reported and the ad is kept.
    if (age < 0.0) {
        Error("Ads", "RefreshStaleInterstitial", "time-span-is-negative", false);
        return;
    }
    // Both times must reach the half hour: an age of 2400 s with a RealTime of 600 keeps the ad,
    // while 2400 for both loads a new one.
    if (age >= STALE_INTERSTITIAL_SECONDS && GetScene().RealTime() > STALE_INTERSTITIAL_SECONDS) LoadInterstitial();
}

void Ads::OnApplicationQuit() {
    DestroyAds();
    // Comes after DestroyAds, so a retry started during the teardown is stopped too.
    StopAllRoutines();
}

void Ads::OnGUI() {
    if (const AdCreative* banner = mAdapter.Banner()) DrawBanner(*banner);
    if (const AdCreative* interstitial = mAdapter.ShownInterstitial()) DrawInterstitial(*interstitial);
}

void Ads::DrawBanner(const AdCreative& banner) {
    Gui& gui = GetScene().GetGui();
    const Screen& screen = GetScene().GetScreen();
    const float height = static_cast<float>(BannerHeight());
    const UiRect area{0.0f, static_cast<float>(screen.height) - height, static_cast<float>(screen.width), height};
    const UiRect picture = FitLeft(area, *banner.picture);
    // The title's size follows the banner: a height of 100 gives a font size of 36.
    const GuiStyle plate = Plate(BANNER_FILL, static_cast<int>(height * 0.36f), UiAlignment::MiddleCenter);
    gui.depth = BANNER_DEPTH;
    // The title on the banner's own plate, so it reads on any screen behind it.
    const bool picturePressed = gui.Button(picture, banner.picture, plate);
    const bool titlePressed =
        gui.Button({picture.x + picture.width, area.y, area.width - picture.width, height}, banner.title, plate);
    // Both buttons are called before this test. Inside the || the title's button would be skipped
    // in the pass where the picture is pressed.
    if (picturePressed || titlePressed) Open(banner);
}

void Ads::DrawInterstitial(const AdCreative& interstitial) {
    Gui& gui = GetScene().GetGui();
    const Screen& screen = GetScene().GetScreen();
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    // The layout scales with the shorter side. At 1080 x 1920 the unit is 90, so the page covers
    // 900 x 1560 from (90, 180) and the close button is 135 square, 22.5 from the top and right
    // edges.
    const float unit = std::min(w, h) / 12.0f;
    gui.depth = INTERSTITIAL_DEPTH;
    // The veil takes every press, so nothing under the interstitial reacts while it is up.
    gui.Button({0.0f, 0.0f, w, h}, "", Plate({0.0f, 0.02f, 0.05f, 0.92f}, 0, UiAlignment::MiddleCenter));
    const bool pageOpened = gui.Button({unit, 2.0f * unit, w - 2.0f * unit, h - 4.0f * unit}, interstitial.picture,
                                       Plate({0.0f, 0.0f, 0.0f, 0.0f}, 0, UiAlignment::MiddleCenter));
    gui.Label({unit, unit * 0.25f, w - 3.5f * unit, 1.5f * unit}, interstitial.title,
              Plate({0.0f, 0.0f, 0.0f, 0.0f}, static_cast<int>(unit * 0.5f), UiAlignment::MiddleLeft));
    const bool closed = gui.Button({w - 1.75f * unit, unit * 0.25f, 1.5f * unit, 1.5f * unit}, "X",
                                   Plate({0.15f, 0.22f, 0.3f, 1.0f}, static_cast<int>(unit * 0.6f),
                                         UiAlignment::MiddleCenter));
    // Open runs first because it still reads the creative, which closing may release.
    if (pageOpened) Open(interstitial);
    if (pageOpened || closed) mAdapter.CloseInterstitial();
}

void Ads::Open(const AdCreative& creative) {
    const std::string page = creative.pageUrl;  // the creative may be gone once the interstitial closes
    if (!GetScene().GetUrlOpener().OpenURL(page)) Error("Ads", "Open", "url-not-opened;\r\nurl: " + page, false);
}

}  // namespace gsd
