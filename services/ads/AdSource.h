#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/gui/Texture.h"

namespace gsd {

// One advertisement ready to show: its picture, a line of text and the page a press opens.
struct AdCreative {
    std::string title;
    const Texture* picture = nullptr;
    std::string pageUrl;
};

// Where the ads come from (the provider under the ad adapter). A load answers once, on the frame
// thread and never inside the call itself: with a creative, or with nothing when none could be had.
class AdSource {
public:
    using Loaded = std::function<void(std::optional<AdCreative>)>;

    virtual ~AdSource() = default;
    virtual void LoadBanner(Loaded done) = 0;
    virtual void LoadInterstitial(Loaded done) = 0;
    // Drops every load in flight (their answers never come) and lets go of the network.
    virtual void Close() = 0;
};

}  // namespace gsd
