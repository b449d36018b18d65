#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace gsd {

// A device taking part in a multiplayer match. Its id is the game service's participant id online
// and the device address over Bluetooth and Wi-Fi Direct.
struct MultiplayerParticipant {
    enum class Status { Connected = 0, Disconnected = 1 };

    MultiplayerParticipant(std::string participantId, std::string participantName, Status participantStatus)
        : id(std::move(participantId)), name(std::move(participantName)), status(participantStatus) {}

    std::string id;
    std::string name;
    int selectedPlayerId = 0;
    int colorIndex = 0;
    UiColor color{0.0f, 0.0f, 0.0f, 0.0f};
    Status status;
    int lastMessageId = 0;  // the last numbered message processed from this participant
    bool readyToPlay = false;
};

// The other participants of a match, in order of connection. Each one keeps its place in memory for
// as long as it is listed, so a participant looked up stays valid while others connect and leave.
class ParticipantList {
    using Storage = std::vector<std::unique_ptr<MultiplayerParticipant>>;

    template <class Value, class Base>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MultiplayerParticipant;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(Base base) : mBase(base) {}
        reference operator*() const { return **mBase; }
        pointer operator->() const { return mBase->get(); }
        Iterator& operator++() {
            ++mBase;
            return *this;
        }
        Iterator operator++(int) { return Iterator(mBase++); }
        bool operator==(const Iterator& other) const = default;

    private:
        Base mBase{};
    };

public:
    using iterator = Iterator<MultiplayerParticipant, Storage::iterator>;
    using const_iterator = Iterator<const MultiplayerParticipant, Storage::const_iterator>;

    iterator begin() { return iterator(mItems.begin()); }
    iterator end() { return iterator(mItems.end()); }
    const_iterator begin() const { return const_iterator(mItems.begin()); }
    const_iterator end() const { return const_iterator(mItems.end()); }

    std::size_t size() const { return mItems.size(); }
    bool empty() const { return mItems.empty(); }
    MultiplayerParticipant& operator[](std::size_t i) { return *mItems[i]; }
    const MultiplayerParticipant& operator[](std::size_t i) const { return *mItems[i]; }
    MultiplayerParticipant& at(std::size_t i) { return *mItems.at(i); }
    const MultiplayerParticipant& at(std::size_t i) const { return *mItems.at(i); }
    MultiplayerParticipant& front() { return *mItems.front(); }
    const MultiplayerParticipant& front() const { return *mItems.front(); }
    MultiplayerParticipant& back() { return *mItems.back(); }
    const MultiplayerParticipant& back() const { return *mItems.back(); }

    template <class... Args>
    MultiplayerParticipant& emplace_back(Args&&... args) {
        return *mItems.emplace_back(std::make_unique<MultiplayerParticipant>(std::forward<Args>(args)...));
    }
    template <class Predicate>
    void EraseIf(Predicate predicate) {
        std::erase_if(mItems, [&](const std::unique_ptr<MultiplayerParticipant>& item) { return predicate(*item); });
    }
    void clear() { mItems.clear(); }

private:
    Storage mItems;
};

}  // namespace gsd
