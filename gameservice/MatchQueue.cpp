/*
 * Pairs a new entry with a waiting one or queues it. Entries live in one list per variant, and
 * mWhere maps each full address to its place there, so both must change together. List iterators
 * stay valid while other entries come and go.
 */
#include "gameservice/MatchQueue.h"

#include <utility>

namespace gsd::gameservice {

MatchQueue::MatchQueue(std::size_t capacity) : mCapacity(capacity) {}

MatchQueue::Result MatchQueue::Enqueue(Entry entry) {
    // Must come before the line is looked up, because Remove may erase that line from the map.
    Remove(entry.fullJid);
    auto& line = mLines[entry.variant];
    for (auto partner = line.begin(); partner != line.end(); ++partner) {
        // Since a different account pairs at once, the entries waiting in a line all belong to one
        // account.
        if (partner->bareJid == entry.bareJid) continue;
        Entry waiting = std::move(*partner);
        mWhere.erase(waiting.fullJid);
        line.erase(partner);
        if (line.empty()) mLines.erase(entry.variant);
        if (entry.bareJid < waiting.bareJid) return {Outcome::Paired, Pairing{std::move(entry), std::move(waiting)}};
        return {Outcome::Paired, Pairing{std::move(waiting), std::move(entry)}};
    }
    if (mWhere.size() >= mCapacity) {
        if (line.empty()) mLines.erase(entry.variant);
        return {Outcome::Full, std::nullopt};
    }
    line.push_back(std::move(entry));
    mWhere.emplace(line.back().fullJid, std::prev(line.end()));
    return {Outcome::Waiting, std::nullopt};
}

bool MatchQueue::Remove(const std::string& fullJid) {
    const auto found = mWhere.find(fullJid);
    if (found == mWhere.end()) return false;
    const unsigned variant = found->second->variant;
    auto& line = mLines[variant];
    line.erase(found->second);
    if (line.empty()) mLines.erase(variant);
    mWhere.erase(found);
    return true;
}

void MatchQueue::Clear() {
    mWhere.clear();
    mLines.clear();
}

}  // namespace gsd::gameservice
