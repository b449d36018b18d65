#pragma once

#include <memory>
#include <utility>

#include "platform/engine/MainThreadQueue.h"

namespace gsd {

// What a bridge's plugin callback does with each call from the plugin's threads: hands it, in
// arrival order, to the frame queue of the scene that made it. A call that reaches the frame after
// the bridge let go of its target is dropped.
template <class Bridge>
class PluginCallbackHandOff {
public:
    PluginCallbackHandOff(MainThreadQueue& queue, std::weak_ptr<Bridge*> target)
        : mQueue(queue), mTarget(std::move(target)) {}

    template <class Handler>
    void operator()(Handler handler) const {
        mQueue.Post([target = mTarget, handler = std::move(handler)] {
            if (const std::shared_ptr<Bridge*> bridge = target.lock()) handler(**bridge);
        });
    }

private:
    MainThreadQueue& mQueue;
    const std::weak_ptr<Bridge*> mTarget;
};

}  // namespace gsd
