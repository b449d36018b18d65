/*
 * Keeps the last 64 plays in mRecent, dropping the oldest when full, while mTotal counts on past
 * that.
 */
#include "platform/audio/HeadlessAudio.h"

namespace gsd {

void HeadlessAudio::PlayOneShot(const AudioClip& clip, float volume) {
    if (mRecent.size() == kKept) mRecent.erase(mRecent.begin());
    mRecent.push_back({clip.name, volume});
    ++mTotal;
}

void HeadlessAudio::Clear() {
    mRecent.clear();
    mTotal = 0;
}

}  // namespace gsd
