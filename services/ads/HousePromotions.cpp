/*
 * Serves ad creatives from two shelves, one per kind, handing them out in rotation. The first load
 * starts the work: the stage goes from Idle through Fetching to Ready, or straight to Ready when
 * no feed is configured. Requests wait in mPending meanwhile. OnFeed picks the fresh or the cached
 * feed, UseFeed collects the pictures, and when none is outstanding Stock adds bundled promotions
 * and ServePending answers the waiting requests. Close drops those requests and takes an
 * unfinished fetch back to Idle.
 */
#include "services/ads/HousePromotions.h"

#include <stdexcept>

#include "platform/engine/Debug.h"

#include "platform/assets/TextureLibrary.h"
#include "shell/Error.h"

namespace gsd {

namespace {

constexpr const char* SCRIPT = "HousePromotions";

std::string FailureText(const WebResult& result) {
    return result.status > 0 ? "status " + std::to_string(result.status) : result.error;
}

}  // namespace

HousePromotions::HousePromotions(Options options, TextureLibrary& textures, MainThreadQueue& queue)
    : mOptions(std::move(options)), mTextures(textures), mQueue(queue), mCache(mOptions.cacheFolder) {}

HousePromotions::~HousePromotions() = default;

void HousePromotions::LoadBanner(Loaded done) { Load(Promotion::Kind::Banner, std::move(done)); }

void HousePromotions::LoadInterstitial(Loaded done) { Load(Promotion::Kind::Interstitial, std::move(done)); }

void HousePromotions::Load(Promotion::Kind kind, Loaded done) {
    // Queued before the stage is looked at. During Fetching nothing more happens here, because
    // StockAndServe answers the request later.
    mPending.push_back({kind, std::move(done)});
    if (mStage == Stage::Idle && !mOptions.feedUrl.empty()) {
        FetchFeed();
        return;
    }
    if (mStage == Stage::Idle) Stock();
    // Answers never come inside the call: the caller's state is settled first.
    if (mStage == Stage::Ready)
        mQueue.Post([this, life = std::weak_ptr<int>(mLife)] {
            if (life.lock()) ServePending();
        });
}

void HousePromotions::Close() {
    // A ServePending already posted then finds the list empty and answers nobody.
    mPending.clear();
    mRequests.clear();
    mClient.reset();
    if (mStage == Stage::Fetching) {
        mFeedItems.clear();
        mImagesOutstanding = 0;
        mStage = Stage::Idle;
    }
}

void HousePromotions::FetchFeed() {
    mStage = Stage::Fetching;
    WebClient::Options options;
    options.timeLimitSeconds = mOptions.timeLimitSeconds;
    options.maxBodyBytes = PromotionImageCache::MAX_IMAGE_BYTES;
    mClient = std::make_unique<WebClient>(options);
    mRequests.push_back(mClient->Get(mOptions.feedUrl, mQueue, [this](const WebResult& result) { OnFeed(result); }));
}

void HousePromotions::OnFeed(const WebResult& result) {
    // An oversized feed is a refusal to be reported, not a connection problem, so it goes on to
    // the check below.
    if (!result.success && result.failure != WebFailure::BodyTooLarge) {
        UseCachedFeed();
        return;
    }
    const PromotionFeed feed = result.success ? PromotionFeed::Parse(result.body)
                                              : PromotionFeed{{}, "feed-too-large: above " +
                                                                      std::to_string(PromotionImageCache::MAX_IMAGE_BYTES) +
                                                                      " bytes"};
    if (!feed.Accepted()) {
        Error(SCRIPT, "OnFeed", "feed-refused;\r\nreason: " + feed.error + "\r\nurl: " + mOptions.feedUrl, false);
        UseCachedFeed();
        return;
    }
    // StoreFeed returns a reason, empty on success. A feed that cannot be cached is still used for
    // this run.
    if (const std::string stored = mCache.StoreFeed(result.body); !stored.empty())
        Error(SCRIPT, "OnFeed", "feed-not-cached;\r\nreason: " + stored, false);
    UseFeed(feed.items, true);
}

// Offline, the server down or its feed refused: what was accepted last time still serves.
void HousePromotions::UseCachedFeed() {
    const std::optional<std::string> cached = mCache.LoadFeed();
    UseFeed(cached ? PromotionFeed::Parse(*cached).items : std::vector<Promotion>{}, false);
}

void HousePromotions::UseFeed(const std::vector<Promotion>& items, bool online) {
    mFeedItems = items;
    for (std::size_t i = 0; i < mFeedItems.size(); ++i) {
        if (const auto cached = mCache.Find(mFeedItems[i].imageUrl)) {
            AddFeedCreative(mFeedItems[i], *cached);
        } else if (online) {
            ++mImagesOutstanding;
            // The answer finds its item by index, so mFeedItems must not change while pictures are
            // outstanding.
            mRequests.push_back(mClient->Get(mFeedItems[i].imageUrl, mQueue,
                                             [this, i](const WebResult& result) { OnImage(i, result); }));
        }
    }
    // With every picture cached, an empty feed or no network, no OnImage will follow, so serving
    // happens here. Of five items with three cached, two are outstanding when online, and the
    // second answer serves.
    if (mImagesOutstanding == 0) StockAndServe();
}

void HousePromotions::OnImage(std::size_t index, const WebResult& result) {
    const Promotion& item = mFeedItems[index];
    if (result.success) {
        if (const std::string stored = mCache.Store(item.imageUrl, result.body); stored.empty())
            AddFeedCreative(item, *mCache.Find(item.imageUrl));
        else
            Error(SCRIPT, "OnImage", "image-refused;\r\nreason: " + stored + "\r\nurl: " + item.imageUrl, false);
    } else if (result.failure == WebFailure::BodyTooLarge) {
        Error(SCRIPT, "OnImage", "image-refused;\r\nreason: image-too-large\r\nurl: " + item.imageUrl, false);
    } else {
        Debug::LogWarning(std::string(SCRIPT) + ": picture " + item.imageUrl + " not loaded: " + FailureText(result));
    }
    // Counted down after a refusal or a failure too; otherwise the waiting requests would never be
    // answered.
    if (--mImagesOutstanding == 0) StockAndServe();
}

void HousePromotions::AddFeedCreative(const Promotion& item, const std::filesystem::path& picture) {
    // A picture that cannot be loaded costs only its own creative.
    try {
        ShelfOf(item.kind).creatives.push_back({item.title, &mTextures.RequireFile(picture), item.pageUrl});
    } catch (const std::runtime_error& e) {
        Error(SCRIPT, "AddFeedCreative", std::string("image-refused;\r\nreason: ") + e.what(), false);
    }
}

// The feed's creatives are in; the bundled ones fill the kinds it left empty.
void HousePromotions::Stock() {
    // Noted before the loop: if the shelf were tested inside it, the first bundled banner would
    // make the second look unneeded.
    const bool bannersFromFeed = !mBanners.creatives.empty();
    const bool interstitialsFromFeed = !mInterstitials.creatives.empty();
    for (const Bundled& item : mOptions.bundled) {
        if (item.kind == Promotion::Kind::Banner ? bannersFromFeed : interstitialsFromFeed) continue;
        ShelfOf(item.kind).creatives.push_back({item.title, &mTextures.Require(item.pictureName), item.pageUrl});
    }
    mStage = Stage::Ready;
}

void HousePromotions::StockAndServe() {
    Stock();
    ServePending();
}

void HousePromotions::ServePending() {
    // Taken out first, since a callback may call Load again and grow mPending during the loop.
    std::vector<Pending> pending = std::move(mPending);
    mPending.clear();
    for (Pending& request : pending) {
        Shelf& shelf = ShelfOf(request.kind);
        if (shelf.creatives.empty()) {
            request.done(std::nullopt);
            continue;
        }
        // The counter keeps rising and the remainder wraps it: three creatives are served in the
        // order 0, 1, 2, 0.
        request.done(shelf.creatives[shelf.next++ % shelf.creatives.size()]);
    }
}

}  // namespace gsd
