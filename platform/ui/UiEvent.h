#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace gsd {

// Listeners of one UI event (a click, a value change), called in the order they were added.
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) { mListeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { mListeners.clear(); }
    std::size_t ListenerCount() const { return mListeners.size(); }

    // Runs over a copy: a listener may add or remove listeners, or destroy the object that owns
    // this event, without disturbing the call in progress.
    void Invoke(Args... args) const {
        const std::vector<Listener> listeners = mListeners;
        for (const Listener& listener : listeners) listener(args...);
    }

private:
    std::vector<Listener> mListeners;
};

}  // namespace gsd
