/*
 * Rebuilds frames from a stream that may be cut anywhere. Feed fills the header, then the text,
 * and keeps both between calls, so a frame can arrive byte by byte or many in one call. A fault
 * ends the loop for good, though frames completed before it stay in the caller's list.
 */
#include "platform/net/FrameReader.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/UiUtf8.h"

namespace gsd {

FrameReader::Fault FrameReader::Feed(std::string_view bytes, std::vector<std::string>& frames) {
    while (mFault == Fault::None) {
        // The header stays full while its text is incomplete, so the next call goes straight on
        // with the text.
        if (mHeaderFill < HEADER_BYTES) {
            if (bytes.empty()) break;
            const std::size_t take = std::min(HEADER_BYTES - mHeaderFill, bytes.size());
            std::memcpy(mHeader + mHeaderFill, bytes.data(), take);
            mHeaderFill += take;
            bytes.remove_prefix(take);
            if (mHeaderFill < HEADER_BYTES) break;
            // Bytes 0, 0, 1, 2 give 1 * 256 + 2 = 258.
            mLength = (std::size_t{mHeader[0]} << 24) | (std::size_t{mHeader[1]} << 16) |
                      (std::size_t{mHeader[2]} << 8) | std::size_t{mHeader[3]};
            // Checked before any text is stored, so the announced length cannot make the buffer
            // outgrow the limit.
            if (mLength > mMaxFrameBytes) {
                mFault = Fault::TooLong;
                break;
            }
            mText.clear();
        }
        const std::size_t take = std::min(mLength - mText.size(), bytes.size());
        mText.append(bytes.data(), take);
        bytes.remove_prefix(take);
        // A length of zero passes at once and yields an empty frame.
        if (mText.size() < mLength) break;
        if (!Utf8IsWellFormed(mText)) {
            mFault = Fault::NotUtf8;
            break;
        }
        frames.push_back(std::move(mText));
        mText = {};
        mHeaderFill = 0;
    }
    return mFault;
}

const char* FrameFaultTag(FrameReader::Fault fault) {
    switch (fault) {
        case FrameReader::Fault::None: return "none";
        case FrameReader::Fault::TooLong: return "frame-too-long";
        case FrameReader::Fault::NotUtf8: return "frame-not-utf8";
    }
    return "frame-unknown-fault";
}

}  // namespace gsd
