#pragma once

#include <string>

namespace gsd {

// Acts on a received game message that the delivery layer has accepted as new and addressed to
// this device. Registered in the scene under this interface.
class GameMessageDispatcher {
public:
    virtual ~GameMessageDispatcher() = default;
    virtual void ProcessMessage(const std::string& message) = 0;
};

}  // namespace gsd
