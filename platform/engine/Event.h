#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace gsd {

// A multicast event: handlers run synchronously, in order of subscription, on the raising thread.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = int;

    Token Subscribe(Handler handler) {
        mHandlers.emplace_back(mNextToken, std::move(handler));
        return mNextToken++;
    }

    void Unsubscribe(Token token) {
        std::erase_if(mHandlers, [token](const auto& entry) { return entry.first == token; });
    }

    void Raise(Args... args) const {
        // A handler may subscribe or unsubscribe while the event runs: walk a snapshot.
        const auto handlers = mHandlers;
        for (const auto& entry : handlers) entry.second(args...);
    }

    bool Empty() const { return mHandlers.empty(); }

private:
    std::vector<std::pair<Token, Handler>> mHandlers;
    Token mNextToken = 1;
};

}  // namespace gsd
