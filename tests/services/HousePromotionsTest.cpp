/*
 * Checks where a house promotion comes from: a feed fetched over HTTP, the disk cache left by an
 * earlier load, or the bundled ones when neither offers the wanted kind. A local server plays the
 * host of feed and pictures. Loads are asynchronous and their callbacks run when the scene is
 * stepped, so a helper steps it and turns a request into a plain return value. Objects made in one
 * test share a cache folder, which lets a second one act as a later run of the game.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "platform/assets/TextureLibrary.h"
#include "platform/engine/Scene.h"
#include "services/ads/HousePromotions.h"
#include "tests/platform/http/LocalHttpServer.h"
#include "tests/services/AdsTestSupport.h"

namespace gsd {
namespace {

using testing::LocalHttpServer;
using testing::RecordingReporter;

std::string ReadFile(const std::filesystem::path& file) {
    // Binary, because it also reads the PNG that is compared byte for byte with the cached copy.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HousePromotionsTest : public ::testing::Test {
protected:
    // The activation is built from the scene, so the scene must be declared before it. It lasts as
    // long as the fixture, so the tests need none of their own.
    HousePromotionsTest() : active(scene) {
        scene.RegisterInstance<ErrorReporter>(&reporter);
        // Clears what an interrupted run may have left under the same process id; an old cached
        // feed would be served where a test expects the bundled promotion.
        std::filesystem::remove_all(cacheFolder);
    }
    ~HousePromotionsTest() override { std::filesystem::remove_all(cacheFolder); }

    // Each call builds a new object over the same cache folder, so a feed that an earlier object
    // fetched reaches it from the disk.
    std::unique_ptr<HousePromotions> Promotions(const std::string& feedUrl) {
        HousePromotions::Options options;
        options.feedUrl = feedUrl;
        options.cacheFolder = cacheFolder;
        // Shorter than the 10 seconds that Load() waits, so that a request which runs out of time
        // is still seen to answer.
        options.timeLimitSeconds = 5.0;
        // One promotion of each kind, with titles that differ from the feed's, so the title alone
        // tells a test which source was used.
        options.bundled = {{Promotion::Kind::Banner, "Bundled banner", "promo_gsd_banner", "https://example.org/b"},
                           {Promotion::Kind::Interstitial, "Bundled interstitial", "promo_gsd_interstitial",
                            "https://example.org/i"}};
        return std::make_unique<HousePromotions>(std::move(options), textures, scene.Queue());
    }

    // Steps the scene until the load has answered.
    std::optional<AdCreative> Load(AdSource& source, Promotion::Kind kind) {
        bool answered = false;
        std::optional<AdCreative> creative;
        auto done = [&](std::optional<AdCreative> loaded) {
            answered = true;
            creative = std::move(loaded);
        };
        if (kind == Promotion::Kind::Banner)
            source.LoadBanner(done);
        else
            source.LoadInterstitial(done);
        // A source must answer from a later frame, even when it has the creative at hand, so a
        // caller can finish its own work before the callback runs.
        EXPECT_FALSE(answered) << "answered inside the call";
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answered && std::chrono::steady_clock::now() < giveUp) {
            // Steps of no length run what is queued without moving scene time; the short sleep
            // gives the transfer real time to finish.
            scene.Step(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(answered);
        return creative;
    }

    void Serve(LocalHttpServer& server, const std::string& feed) {
        // The feed is captured by value, because the route is used long after this call and its
        // argument are gone.
        server.Routes().Get("/feed.xml", [feed](const httplib::Request&, httplib::Response& response) {
            response.set_content(feed, "application/xml");
        });
        server.Routes().Get("/banner.png", [this](const httplib::Request&, httplib::Response& response) {
            // The count lets a test prove that a picture was not fetched a second time.
            ++pictureDownloads;
            response.set_content(png, "image/png");
        });
        server.Routes().Get("/broken.png", [](const httplib::Request&, httplib::Response& response) {
            // The address ends in .png and the request succeeds, so only a look at what came back
            // can tell that this is no picture.
            response.set_content("<html>not a picture</html>", "text/html");
        });
        server.Start();
    }

    // The picture's address contains the server's port, so the feed can be built only for an
    // existing server. It need not be started yet.
    static std::string BannerFeed(const LocalHttpServer& server, const std::string& picture = "/banner.png") {
        return "<promotions><promotion kind=\"banner\" id=\"harbour\" title=\"Harbour Lights\" image=\"" +
               server.Url(picture) + "\" page=\"https://example.org/harbour\"/></promotions>";
    }

    Scene scene;
    Scene::Activation active;
    RecordingReporter reporter;
    TextureLibrary textures{GSD_PICTURE_DIR};
    // The process id keeps test processes that run side by side out of each other's cache.
    std::filesystem::path cacheFolder =
        std::filesystem::temp_directory_path() / ("gsd-promotions-" + std::to_string(::getpid()));
    std::string png = ReadFile(std::filesystem::path(GSD_PICTURE_DIR) / "promo_gsd_banner.png");
    int pictureDownloads = 0;
};

TEST_F(HousePromotionsTest, FeedPicturesAreCachedAndServeAgainWhenTheServerIsGone) {
    std::string feedUrl;
    {
        LocalHttpServer server;
        feedUrl = server.Url("/feed.xml");
        Serve(server, BannerFeed(server));
        auto promotions = Promotions(feedUrl);
        const auto banner = Load(*promotions, Promotion::Kind::Banner);
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->title, "Harbour Lights");
        EXPECT_EQ(banner->pageUrl, "https://example.org/harbour");
        EXPECT_EQ(pictureDownloads, 1);
        // A downloaded picture carries the path of its cached file as its name, so the file can be
        // compared with the bytes served. A bundled one carries its texture name instead.
        EXPECT_EQ(ReadFile(banner->picture->name), png);
        // The feed offered no interstitial: the bundled one stands in.
        const auto interstitial = Load(*promotions, Promotion::Kind::Interstitial);
        ASSERT_TRUE(interstitial);
        EXPECT_EQ(interstitial->title, "Bundled interstitial");
    }
    // The server went with the inner scope. A new object with the same address must find both feed
    // and picture in the cache: the title is the feed's and the download count stays at 1.
    auto offline = Promotions(feedUrl);
    const auto banner = Load(*offline, Promotion::Kind::Banner);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title, "Harbour Lights");
    EXPECT_EQ(pictureDownloads, 1);
    // An unreachable server is not reported as an error while the cache can serve.
    EXPECT_TRUE(reporter.reports.empty()) << reporter.reports.front();
}

TEST_F(HousePromotionsTest, TheBundledPromotionsServeWhenTheServerIsDownAndNothingIsCached) {
    std::string feedUrl;
    {
        LocalHttpServer closed;
        closed.Start();  // a server that has run closes its port when it goes
        // Taken while the server runs, so the address has a real port on which nothing listens
        // after the scope.
        feedUrl = closed.Url("/feed.xml");
    }
    auto promotions = Promotions(feedUrl);
    const auto banner = Load(*promotions, Promotion::Kind::Banner);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->title, "Bundled banner");
    EXPECT_EQ(banner->picture->name, "promo_gsd_banner");
    const auto interstitial = Load(*promotions, Promotion::Kind::Interstitial);
    ASSERT_TRUE(interstitial);
    EXPECT_EQ(interstitial->picture->name, "promo_gsd_interstitial");
}

TEST_F(HousePromotionsTest, ARefusedFeedOrPictureIsReportedAndNeverShown) {
    const struct {
        const char* name;
        // A function and not a text, because the last case must name the port of a server that is
        // created only inside the loop.
        std::string (*feed)(const LocalHttpServer&);
        const char* report;
    } cases[] = {
        {"malformed", [](const LocalHttpServer&) { return std::string("<promotions><promotion"); }, "feed-malformed"},
        {"local file",
         [](const LocalHttpServer&) {
             // The XML is well formed and complete; the file: address alone gets it refused.
             return std::string("<promotions><promotion kind=\"banner\" id=\"x\" title=\"X\" image=\"file:///etc/hosts\" "
                                "page=\"https://example.org/x\"/></promotions>");
         },
         "feed-bad-address"},
        {"huge", [](const LocalHttpServer&) { return std::string(2 * 1024 * 1024, ' '); }, "feed-too-large"},
        {"not a picture", [](const LocalHttpServer& s) { return BannerFeed(s, "/broken.png"); }, "image-not-png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports and cache are cleared for each case, so neither a report nor a cached feed of
        // the one before can decide the result.
        reporter.reports.clear();
        std::filesystem::remove_all(cacheFolder);
        LocalHttpServer server;
        Serve(server, c.feed(server));
        auto promotions = Promotions(server.Url("/feed.xml"));
        const auto banner = Load(*promotions, Promotion::Kind::Banner);
        ASSERT_TRUE(banner);
        // The refusal is not passed on to the caller as an empty answer: the bundled banner is
        // shown, and the reason goes to the reporter.
        EXPECT_EQ(banner->title, "Bundled banner");
        EXPECT_TRUE(reporter.Has(c.report)) << (reporter.reports.empty() ? "no report" : reporter.reports.front());
    }
}

TEST_F(HousePromotionsTest, ClosingDropsTheLoadsInFlight) {
    LocalHttpServer server;
    server.Hold("/feed.xml");
    server.Start();
    auto promotions = Promotions(server.Url("/feed.xml"));
    bool answered = false;
    promotions->LoadBanner([&](std::optional<AdCreative>) { answered = true; });
    // Waits until the request has reached the server, so that Close() meets a load in flight and
    // not one that has yet to begin.
    ASSERT_TRUE(server.WaitUntilHeld(1));
    promotions->Close();
    // The held answer is let go only after Close(). The 20 frames of 5 ms that follow give a late
    // callback about 100 ms to show itself.
    server.Release();
    for (int i = 0; i < 20; ++i) {
        scene.Step(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace gsd
