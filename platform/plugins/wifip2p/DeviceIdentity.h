#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/net/UniqueFd.h"
#include "platform/plugins/wifip2p/LanProtocol.h"

namespace gsd {

// This device's stable local-network address, made once and kept as one line of text in a file of
// the data directory. The file stays locked while the identity lives: a second game running from the
// same data directory (two windows on one machine) gets an address of its own for as long as it
// runs instead of sharing one, which would make both ends of a link the same participant.
class DeviceIdentity {
public:
    static constexpr const char* FILE_NAME = "lan-device-address";

    static std::shared_ptr<const DeviceIdentity> Open(const std::filesystem::path& file);

    const lan::DeviceAddress& Address() const { return mAddress; }
    // Why the address could not be kept for next time; empty when it is kept, or when another game
    // holds the file.
    const std::string& Problem() const { return mProblem; }

private:
    DeviceIdentity() = default;

    UniqueFd mLock;
    lan::DeviceAddress mAddress;
    std::string mProblem;
};

}  // namespace gsd
