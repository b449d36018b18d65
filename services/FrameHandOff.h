#pragma once

#include <memory>
#include <utility>

#include "platform/engine/MainThreadQueue.h"

namespace gsd {

// Wraps a completion that the game service client calls on its own thread: the wrapper hands the
// call to the frame queue, and there it runs only while `owner` still lives.
template <class Owner, class Handler>
auto OnFrameThread(MainThreadQueue& queue, const std::shared_ptr<Owner>& owner, Handler handler) {
    return [&queue, alive = std::weak_ptr<Owner>(owner), handler = std::move(handler)](auto... args) {
        queue.Post([alive, handler, args...] {
            if (alive.lock()) handler(args...);
        });
    };
}

}  // namespace gsd
