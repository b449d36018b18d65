#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board_ui/ScreenUtil.h"
#include "lobby/online/OnlineFriendPicker.h"
#include "lobby/online/OnlineInvitationsInbox.h"
#include "lobby/online/OnlineSignInPanel.h"
#include "lobby/online/OnlineWaitingRoom.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "transport/online/OnlineLobby.h"

namespace gsd {

class OnlineGame;
class UiObject;
class UiTree;

// Where a player starts an online match: signs in or out, starts a quick game, invites a friend,
// opens the invitations inbox, the achievements and the leaderboards, and sees what happens while a
// room is prepared (an info line, then the connecting dots). Our own sign-in, friend picker, inbox
// and waiting room open over it.
//
// Registered in its scene as itself and as the online lobby (MatchLobbyFor<Online>).
class OnlineGameUI : public Component, public OnlineLobby {
public:
    static constexpr const char* PANEL = "OnlineGamePanel";
    static constexpr const char* SCRIPT = "OnlineGameUI";
    static constexpr const char* SIGNING_IN = "Signing in...";
    static constexpr const char* LEAVING_PREVIOUS_GAME = "Leaving previous game...";
    static constexpr const char* PREPARING_MATCH = "Preparing match...";
    static constexpr const char* LOADING = "Loading...";
    static constexpr const char* NOT_SIGNED_IN = "Not signed in";
    // One change of the connecting dots, in seconds of game time.
    static constexpr double DOTS_STEP_SECONDS = 0.15;

    // "OnlineGamePanel" is found under the first child of `sceneObject`, the row templates in `tree`.
    OnlineGameUI(UiObject& sceneObject, const UiTree& tree);
    ~OnlineGameUI() override;

    static OnlineGameUI* Instance() { return CurrentInstance<OnlineGameUI>(); }

    UiObject& panel;

    // --- MatchLobby and OnlineLobby
    void Show() override;
    void HideClientPanel(bool deferred) override;
    bool IsShown() const override { return panel.ActiveInHierarchy(); }
    void HideInfoText() override;
    void ShowConnectingAnimation() override;
    void HideConnectingAnimation() override;
    void ShowInvitationDialog(const std::string& inviterName) override;
    void ShowSignInPanel() override;
    void ShowFriendPicker() override;
    void ShowInvitationsInbox() override;
    void ShowWaitingRoom() override;

    // --- the screen's parts
    void ShowMenu();
    void HideMenu();
    void SetMenuOptionsVisibility(bool signedIn);
    void ShowInfoText(const std::string& text);
    void ShowQuickGameVariantsPanel();
    void HideQuickGameVariantsPanel();
    bool isQuickGameVariantsPanelActive() const;
    void InitQuickGameVariants();
    void ShowClientInfoPanel();
    void HideClientInfoPanel();
    bool isClientInfoPanelActive() const;
    bool isConnectingPanelActive() const;
    bool isInfoPanelActive() const;
    bool isMenuShown() const;
    // Lifts the middle and bottom groups of the menu, and our dialogs, above the banner.
    void InitOffsetPosition();

    // --- the buttons
    void SignIn();
    void SignOut();
    void QuickGame();
    void InviteFriends();
    void ShowInvitations();
    void Achievements();
    void Leaderboard();

    // The back key while the screen is shown, once the variants and client info panels are dealt
    // with: our open panel closes, a room being set up is left, else the main menu opens.
    void WalkBack();

    // --- what the console reads
    // The info line while it is shown.
    std::optional<std::string> InfoText() const;
    // The menu's buttons shown now, by name.
    std::vector<std::string> ShownMenuOptions() const;
    // The panel on top: one of the own panels, else the connecting, info, client info or menu panel;
    // "" when none shows.
    std::string TopPanel() const;
    // The rows of the own panel's list on top, if any.
    const OnlineList* ShownList() const;
    const OnlineSignInPanel& SignInDialog() const { return mSignIn; }

    void HandleScreenOrientationChanged(ScreenUtil::Orientation orientation);
    void HandleAdsBannerVisibilityChanged(bool visible);
    void HandlePlayServicesConnectionChanged(bool connected);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationQuit() override { StopAllRoutines(); }

private:
    Routine ConnectingAnimation();
    void WireButtons();
    void HideOwnPanels();
    void SubmitSignIn();
    void CloseSignIn();
    // Our friend picker or inbox was closed without a choice: the room set-up they began ends.
    void CloseRoomChoice();
    void InviteFriend(const std::string& playerId);
    void AcceptInvitation(const std::string& invitationId);
    // The service when it can be used; otherwise the screen says why.
    OnlineGame* Service();

    UiObject& mMenuPanel;
    UiObject& mSignInButton;
    UiObject& mSignOutButton;
    UiObject& mMiddlePanel;
    UiObject& mBottomPanel;
    UiObject& mPlayerName;
    UiObject& mInfoPanel;
    UiObject& mConnectingPanel;
    UiObject& mClientInfoPanel;
    UiObject& mQuickGameVariantsPanel;
    Vector2 mMiddleOffsetMin;
    Vector2 mBottomPosition;
    OnlineSignInPanel mSignIn;
    OnlineFriendPicker mFriendPicker;
    OnlineInvitationsInbox mInbox;
    OnlineWaitingRoom mWaitingRoom;
    bool mDotsRunning = false;
    bool mSignInFromPanel = false;  // the sign-in under way was asked for on our panel
    int mOrientationSubscription = 0;
    int mBannerSubscription = 0;
    int mConnectionSubscription = 0;
};

}  // namespace gsd
