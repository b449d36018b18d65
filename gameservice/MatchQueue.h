#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace gsd::gameservice {

// Players waiting for a quick match, one entry per full address, oldest first within each variant.
// Two entries pair as soon as they belong to different accounts and want the same variant.
class MatchQueue {
public:
    struct Entry {
        std::string fullJid;
        std::string bareJid;
        unsigned variant = 0;
    };
    // The two players in the order of their bare addresses.
    struct Pairing {
        Entry first;
        Entry second;
    };
    enum class Outcome { Waiting, Paired, Full };
    struct Result {
        Outcome outcome;
        std::optional<Pairing> pairing;
    };

    explicit MatchQueue(std::size_t capacity);

    // Replaces an earlier entry of the same full address; refused when the queue is full.
    Result Enqueue(Entry entry);
    // False when the address was not waiting.
    bool Remove(const std::string& fullJid);
    void Clear();

    std::size_t Size() const { return mWhere.size(); }
    std::size_t Capacity() const { return mCapacity; }

private:
    using Line = std::list<Entry>;

    std::size_t mCapacity;
    std::map<unsigned, Line> mLines;
    std::unordered_map<std::string, Line::iterator> mWhere;
};

}  // namespace gsd::gameservice
