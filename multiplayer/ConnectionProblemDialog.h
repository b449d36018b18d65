#pragma once

#include <string>

namespace gsd {

// The dialog that tells the player a sent message has not been confirmed yet; it blocks the board
// and its button leaves the match. Registered in the scene under this interface.
class ConnectionProblemDialog {
public:
    virtual ~ConnectionProblemDialog() = default;
    virtual void ShowConnectionProblemDialog(const std::string& text) = 0;
    virtual void HideConnectionProblemDialog() = 0;
    virtual bool IsConnectionProblemDialogActive() const = 0;
};

}  // namespace gsd
