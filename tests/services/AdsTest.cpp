/*
 * Plays the banner and interstitial flows of Ads against a scripted source that keeps each load
 * callback until a test answers it. Time moves in two separate ways: scene.Step drives the retry
 * and rotation delays, while wallClock, read through the function given to Ads, ages a loaded
 * interstitial. Results are seen from outside, as visibility events, opened URLs and recorded
 * error reports. The fixture registers the reporter and subscribes to the event before it adds
 * Ads, so nothing from start-up is missed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "services/Ads.h"
#include "shell/EventHandler.h"
#include "shell/Prefs.h"
#include "tests/services/AdsTestSupport.h"

namespace gsd {
namespace {

using namespace std::chrono_literals;

// Answers loads when the test says so.
class ScriptedSource : public AdSource {
public:
    void LoadBanner(Loaded done) override { banners.push_back(std::move(done)); }
    void LoadInterstitial(Loaded done) override { interstitials.push_back(std::move(done)); }
    // Dropping the callbacks means a load still pending at this point can no longer be answered.
    void Close() override {
        ++closed;
        banners.clear();
        interstitials.clear();
    }

    std::vector<Loaded> banners;
    std::vector<Loaded> interstitials;
    int closed = 0;
};

class AdsTest : public ::testing::Test {
protected:
    AdsTest() : active(scene) {
        scene.RegisterInstance<ErrorReporter>(&reporter);
        EventHandler::Of(scene).onAdBannerVisibilityChanged.Subscribe([this](bool visible) { events.push_back(visible); });
        auto owned = std::make_unique<ScriptedSource>();
        // The pointer is taken before the move below, which leaves owned empty; from then on Ads
        // has the source and the tests only look at it.
        source = owned.get();
        ads = &scene.AddComponent<Ads>(std::move(owned), [this] { return wallClock; });
        // A step of zero length starts the component without moving its timers. The first banner
        // request is already waiting when a test body begins.
        scene.Step(0.0f);
    }

    // The creative points at the fixture's picture and does not own it.
    AdCreative Creative(const std::string& page) { return {"Harbour Lights", &picture, page}; }

    void AnswerBanner(std::optional<AdCreative> creative) {
        ASSERT_FALSE(source->banners.empty());
        // The callback is moved out and the list cleared before the call, since answering may lead
        // Ads to ask for another load. Clearing afterwards would throw that new request away.
        auto done = std::move(source->banners.back());
        source->banners.clear();
        done(std::move(creative));
    }

    void AnswerInterstitial(std::optional<AdCreative> creative) {
        ASSERT_FALSE(source->interstitials.empty());
        auto done = std::move(source->interstitials.back());
        source->interstitials.clear();
        done(std::move(creative));
    }

    // Steps frames until the pointer gesture has been played.
    void Press(const UiRect& rect) {
        scene.GetInput().Injector().Press(rect);
        for (int i = 0; i < 4; ++i) scene.Step(0.016f);
    }

    const std::vector<std::string>& Opened() {
        // The cast is to a reference, so a scene with another kind of opener throws std::bad_cast
        // here instead of giving an empty list.
        return dynamic_cast<HeadlessUrlOpener&>(scene.GetUrlOpener()).Opened();
    }

    Scene scene;
    Scene::Activation active;
    testing::RecordingReporter reporter;
    Texture picture{"promo", 320, 100};
    // A fixed start, 20000 days after the clock's epoch, that moves only when a test adds to it.
    // Stepping the scene does not change it.
    std::chrono::system_clock::time_point wallClock = std::chrono::system_clock::time_point{} + 24h * 20000;
    std::vector<bool> events;
    ScriptedSource* source = nullptr;
    Ads* ads = nullptr;
};

TEST_F(AdsTest, AFailedBannerIsRequestedAgainThirtySecondsAfterEachFailureAndAppearsOnceLoaded) {
    ASSERT_EQ(source->banners.size(), 1u) << "the banner loads at start";
    for (int failure = 0; failure < 3; ++failure) {
        AnswerBanner(std::nullopt);
        // Stops half a second short of the delay; the next step of one second ends half a second
        // past it. The two checks together pin the retry to that window, and each failure starts
        // the wait anew.
        scene.Step(Ads::AD_LOAD_TRY_DELAY - 0.5f);
        EXPECT_TRUE(source->banners.empty()) << "retried early after failure " << failure;
        scene.Step(1.0f);
        EXPECT_EQ(source->banners.size(), 1u) << "no retry after failure " << failure;
    }
    // Three failures give no event at all, not even a false one, because the banner was never
    // visible.
    EXPECT_TRUE(events.empty());
    AnswerBanner(Creative("https://example.org/harbour"));
    EXPECT_EQ(events, std::vector<bool>{true});
    EXPECT_TRUE(ads->IsBannerVisible());
    EXPECT_GT(ads->BannerHeight(), 0);
}

TEST_F(AdsTest, TheVisibilityEventFiresOnEachRealChange) {
    AnswerBanner(Creative("https://example.org/harbour"));
    ads->ShowBanner();  // already visible: no event
    ads->ReloadBanner();  // a turned screen: the old banner goes, a new one comes
    // The false arrives as soon as the reload begins; the matching true has to wait until the new
    // banner is answered.
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    EXPECT_EQ(ads->BannerHeight(), 0);
    AnswerBanner(Creative("https://example.org/harbour"));
    ads->HideBanner();
    // The second call finds the banner already hidden and must add no event, so the list ends
    // after four entries.
    ads->HideBanner();
    EXPECT_EQ(events, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(ads->BannerHeight(), 0);
}

TEST_F(AdsTest, TheBannerTurnsToTheNextPromotionEveryHalfMinuteWithoutHiding) {
    AnswerBanner(Creative("https://example.org/harbour"));
    scene.Step(Ads::BANNER_ROTATION_DELAY - 1.0f);
    EXPECT_TRUE(source->banners.empty()) << "turned early";
    // The two steps add up to the rotation delay plus half a second. The old banner stays up while
    // its successor loads, which is why only the first true is ever recorded.
    scene.Step(1.5f);
    AnswerBanner(Creative("https://example.org/lighthouse"));
    EXPECT_EQ(events, std::vector<bool>{true});
    scene.Step(0.016f);
    const float height = static_cast<float>(ads->BannerHeight());
    const Screen& screen = scene.GetScreen();
    // The banner covers the full width and starts its own height short of the screen height: with
    // a screen 800 high and a banner of 100, at y = 700.
    Press({0.0f, static_cast<float>(screen.height) - height, static_cast<float>(screen.width), height});
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.org/lighthouse"});
}

TEST_F(AdsTest, APressOnTheBannerOpensItsPage) {
    AnswerBanner(Creative("https://example.org/harbour"));
    scene.Step(0.016f);
    const float height = static_cast<float>(ads->BannerHeight());
    const Screen& screen = scene.GetScreen();
    Press({0.0f, static_cast<float>(screen.height) - height, static_cast<float>(screen.width), height});
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.org/harbour"});
}

TEST_F(AdsTest, OneInterstitialRequestShowsAtMostOneInterstitialAndAPressOpensItsPage) {
    ads->LoadInterstitial();
    AnswerInterstitial(Creative("https://example.org/interstitial"));
    ads->ShowInterstitial();
    EXPECT_TRUE(ads->IsInterstitialShown());
    scene.Step(0.016f);
    const Screen& screen = scene.GetScreen();
    Press({0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)});
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.org/interstitial"});
    EXPECT_FALSE(ads->IsInterstitialShown());
    // No load was requested since the last one was shown, so there is nothing left to show: a
    // loaded interstitial is used up by a single showing.
    ads->ShowInterstitial();
    EXPECT_FALSE(ads->IsInterstitialShown());
}

TEST_F(AdsTest, ResumingRenewsAnInterstitialRequestedHalfAnHourAgoOrMore) {
    // Age is the clock at resume minus the stored load time: 40 minutes passes the half-hour mark,
    // 20 does not. A stored "12ab" cannot be parsed, and a time 400 days ahead still gives a
    // negative age after 40 minutes pass. Both are reported, and neither leads to a new load.
    const struct {
        const char* name;
        std::chrono::minutes age;
        std::optional<std::string> stored;  // replaces the stored load time
        bool renewed;
        const char* report;
    } cases[] = {
        {"40 minutes", 40min, std::nullopt, true, ""},
        {"20 minutes", 20min, std::nullopt, false, ""},
        {"corrupt time", 40min, "12ab", false, "fileTime-parse-error"},
        {"future time", 40min, std::to_string(Ads::ToFileTime(wallClock + 24h * 400)), false, "time-span-is-negative"},
    };
    scene.Step(1801.0f);  // the application has run for more than half an hour
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reporter.reports.clear();
        ads->LoadInterstitial();
        AnswerInterstitial(Creative("https://example.org/interstitial"));
        // Has to follow the load, which stores its own time; written earlier, the replacement
        // would be overwritten.
        if (c.stored) Prefs::Save(Ads::INTERSTITIAL_LOAD_TIME_KEY, *c.stored);
        wallClock += c.age;
        scene.Pause(true);
        // The age is examined on resume only, so the first half of the pause pair must leave the
        // source untouched.
        EXPECT_TRUE(source->interstitials.empty()) << "pausing loads nothing";
        scene.Pause(false);
        EXPECT_EQ(source->interstitials.size(), c.renewed ? 1u : 0u);
        if (std::string(c.report).empty()) {
            // front() is evaluated only when the check fails, which is when the list holds at
            // least one report.
            EXPECT_TRUE(reporter.reports.empty()) << reporter.reports.front();
        } else {
            EXPECT_TRUE(reporter.Has(c.report));
        }
        // Answers the renewed request with a failure, so it is not still in flight when the next
        // case asks for its own load.
        if (c.renewed) AnswerInterstitial(std::nullopt);
        source->interstitials.clear();
    }
}

TEST_F(AdsTest, QuittingDestroysTheAdsAndStopsTheRetries) {
    // The failed banner leaves a retry waiting and the next line leaves a load pending, so
    // quitting has both to deal with.
    AnswerBanner(std::nullopt);
    ads->LoadInterstitial();
    scene.Quit();
    EXPECT_EQ(source->closed, 1);
    EXPECT_TRUE(source->interstitials.empty());
    // Goes past the retry delay, giving a leftover timer every chance to fire.
    scene.Step(Ads::AD_LOAD_TRY_DELAY + 1.0f);
    EXPECT_TRUE(source->banners.empty()) << "a retry ran after quitting";
}

}  // namespace
}  // namespace gsd
