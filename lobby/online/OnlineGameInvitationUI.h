#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace gsd {

class UiObject;
class UiText;

// The dialog that pops up when an invitation to an online match arrives: accept or decline.
class OnlineGameInvitationUI : public Component {
public:
    static constexpr const char* PANEL = "OnlineGameInvitationPanel";
    // How long an accept waits for a multiplayer match being left, and how often it looks.
    static constexpr double LEAVE_WAIT_SECONDS = 5.0;
    static constexpr double LEAVE_POLL_SECONDS = 0.1;

    // "OnlineGameInvitationPanel" is found under the first child of `sceneObject`.
    explicit OnlineGameInvitationUI(UiObject& sceneObject);
    ~OnlineGameInvitationUI() override;

    static OnlineGameInvitationUI* Instance() { return CurrentInstance<OnlineGameInvitationUI>(); }

    UiObject& panel;

    bool IsShown() const;
    void Show(const std::string& inviterName);
    void AcceptInvitation();
    void DeclineInvitation();
    std::string Text() const;

protected:
    void Awake() override;
    void OnApplicationQuit() override { StopAllRoutines(); }

private:
    Routine AcceptOnceLeft();
    void JoinInvitationRoom();

    UiText& mText;
};

}  // namespace gsd
