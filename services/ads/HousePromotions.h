#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/http/WebClient.h"
#include "services/ads/AdSource.h"
#include "services/ads/PromotionFeed.h"
#include "services/ads/PromotionImageCache.h"

namespace gsd {

class TextureLibrary;

// The Linux ad source: promotions of the maker's own games. The feed is fetched from the
// settings' endpoint once per run, its pictures downloaded into the cache; without a network the
// last accepted feed and its cached pictures serve, and where those offer nothing of a kind, the
// bundled promotions do. A refused feed or picture is reported (no toast) and never shown.
class HousePromotions : public AdSource {
public:
    // A promotion shipped with the game: its picture is one of the asset folder's.
    struct Bundled {
        Promotion::Kind kind = Promotion::Kind::Banner;
        std::string title;
        std::string pictureName;
        std::string pageUrl;
    };

    struct Options {
        std::string feedUrl;  // empty: the bundled promotions only
        std::filesystem::path cacheFolder;
        std::vector<Bundled> bundled;
        double timeLimitSeconds = 20.0;
    };

    HousePromotions(Options options, TextureLibrary& textures, MainThreadQueue& queue);
    ~HousePromotions() override;

    void LoadBanner(Loaded done) override;
    void LoadInterstitial(Loaded done) override;
    void Close() override;

private:
    struct Pending {
        Promotion::Kind kind;
        Loaded done;
    };
    struct Shelf {
        std::vector<AdCreative> creatives;
        std::size_t next = 0;
    };

    void Load(Promotion::Kind kind, Loaded done);
    void FetchFeed();
    void OnFeed(const WebResult& result);
    void UseCachedFeed();
    // Offline, a picture missing from the cache is not asked for.
    void UseFeed(const std::vector<Promotion>& items, bool online);
    void OnImage(std::size_t index, const WebResult& result);
    void Stock();
    void StockAndServe();
    void ServePending();
    void AddFeedCreative(const Promotion& item, const std::filesystem::path& picture);
    Shelf& ShelfOf(Promotion::Kind kind) { return kind == Promotion::Kind::Banner ? mBanners : mInterstitials; }

    Options mOptions;
    TextureLibrary& mTextures;
    MainThreadQueue& mQueue;
    PromotionImageCache mCache;
    std::unique_ptr<WebClient> mClient;

    enum class Stage { Idle, Fetching, Ready };
    Stage mStage = Stage::Idle;
    std::vector<Promotion> mFeedItems;  // waiting for their pictures
    std::vector<WebRequest> mRequests;
    std::size_t mImagesOutstanding = 0;
    Shelf mBanners;
    Shelf mInterstitials;
    std::vector<Pending> mPending;
    std::shared_ptr<int> mLife = std::make_shared<int>();  // for answers posted to the queue
};

}  // namespace gsd
