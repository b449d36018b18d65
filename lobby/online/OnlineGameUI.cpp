/*
 * Runs the online screen: its menu, the info line, the connecting animation and the dialogs for
 * signing in, picking a friend, answering invitations and waiting for a room. A button usually
 * swaps the menu for an info text and calls the online service, which is looked up in the scene.
 * Results come back later through events or through calls that open a panel, and these bring the
 * menu or a dialog forward. Show resets the screen and picks what it starts with; WalkBack undoes
 * one step at a time.
 */
#include "lobby/online/OnlineGameUI.h"

#include "core/MatchPorts.h"
#include "lobby/LobbyOpening.h"
#include "lobby/online/OnlineGameInvitationUI.h"
#include "multiplayer/Multiplayer.h"
#include "platform/online/GameServiceClient.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiTree.h"
#include "shell/EventHandler.h"
#include "shell/PanelLookup.h"
#include "shell/ShellScreens.h"
#include "shell/Toast.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

namespace {

using Technology = MultiplayerMatch::Technology;
using State = MultiplayerMatch::State;

// True from the first sign of a match until it starts to leave, so callers know there is a room to
// give up. No match at all counts as false.
bool SettingUpRoom(const Multiplayer* match) {
    return match && match->state != State::LeavingMatch && match->state != State::StandBy;
}

}  // namespace

// The middle panel's offset and the bottom panel's position are recorded as the scene has them.
// InitOffsetPosition adds the banner's lift to these recorded values, so repeated calls do not add
// up.
OnlineGameUI::OnlineGameUI(UiObject& sceneObject, const UiTree& tree)
    : panel(FindPanel(sceneObject, PANEL)),
      mMenuPanel(panel.Require("MenuPanel")),
      mSignInButton(mMenuPanel.Require("SignInButton")),
      mSignOutButton(mMenuPanel.Require("SignOutButton")),
      mMiddlePanel(mMenuPanel.Require("MiddlePanel")),
      mBottomPanel(mMenuPanel.Require("BottomPanel")),
      mPlayerName(mMenuPanel.Require("PlayerName")),
      mInfoPanel(panel.Require("InfoPanel")),
      mConnectingPanel(panel.Require("ConnectingPanel")),
      mClientInfoPanel(panel.Require("ClientInfoPanel")),
      mQuickGameVariantsPanel(panel.Require("QuickGameVariantsPanel")),
      mMiddleOffsetMin(mMiddlePanel.RectTransform().OffsetMin()),
      mBottomPosition(mBottomPanel.RectTransform().anchoredPosition),
      mSignIn(panel.Require(OnlineSignInPanel::PANEL)),
      mFriendPicker(panel.Require(OnlineFriendPicker::PANEL), tree,
                    [this](const std::string& playerId) { InviteFriend(playerId); }),
      mInbox(panel.Require(OnlineInvitationsInbox::PANEL), tree,
             [this](const std::string& invitationId) { AcceptInvitation(invitationId); }),
      mWaitingRoom(panel.Require(OnlineWaitingRoom::PANEL), tree) {
    // These lookups drop their results: they ask at construction for the parts that the text,
    // animation and grid code need later.
    mInfoPanel.Require("Text").Require<UiText>();
    mPlayerName.Require<UiText>();
    mConnectingPanel.Require("Dots");
    mQuickGameVariantsPanel.Require("Variants").Require<UiGridLayoutGroup>();
    WireButtons();
}

OnlineGameUI::~OnlineGameUI() {
    // Mirrors the three registrations in Awake; one left behind would point to a destroyed screen.
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<MatchLobbyFor<Technology::Online>>(this);
    GetScene().UnregisterInstance<OnlineLobby>(this);
}

void OnlineGameUI::Awake() {
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<MatchLobbyFor<Technology::Online>>(this);
    GetScene().RegisterInstance<OnlineLobby>(this);
}

void OnlineGameUI::OnEnable() {
    EventHandler& events = EventHandler::Of(GetScene());
    // The three subscription numbers are kept because the handlers hold `this` and OnDisable must
    // be able to end each one.
    mOrientationSubscription = events.onScreenOrientationChanged.Subscribe(
        [this](ScreenUtil::Orientation orientation) { HandleScreenOrientationChanged(orientation); });
    mBannerSubscription = events.onAdBannerVisibilityChanged.Subscribe(
        [this](bool visible) { HandleAdsBannerVisibilityChanged(visible); });
    mConnectionSubscription = events.onPlayServicesConnectionChanged.Subscribe(
        [this](bool connected) { HandlePlayServicesConnectionChanged(connected); });
}

void OnlineGameUI::OnDisable() {
    EventHandler& events = EventHandler::Of(GetScene());
    events.onScreenOrientationChanged.Unsubscribe(mOrientationSubscription);
    events.onAdBannerVisibilityChanged.Unsubscribe(mBannerSubscription);
    events.onPlayServicesConnectionChanged.Unsubscribe(mConnectionSubscription);
}

void OnlineGameUI::Update() {
    // The waiting room is redrawn every frame while open, so changes among its participants need
    // no event of their own.
    if (mWaitingRoom.IsShown()) mWaitingRoom.Refresh();
}

void OnlineGameUI::WireButtons() {
    const auto back = [this] {
        if (auto* navigator = GetScene().Find<PanelNavigator>()) navigator->OnBackButtonClicked();
    };
    // These back buttons go through the navigator, as a general back press, whereas the waiting
    // room's negative button below calls WalkBack itself.
    for (UiObject* part : {&mMenuPanel, &mConnectingPanel, &mInfoPanel, &mClientInfoPanel})
        OnClick(*part, "BackButton", back);
    OnClick(mMenuPanel, "SignInButton", [this] { SignIn(); });
    OnClick(mMenuPanel, "SignOutButton", [this] { SignOut(); });
    OnClick(mMiddlePanel, "QuickGameButton", [this] { QuickGame(); });
    OnClick(mMiddlePanel, "InviteFriendButton", [this] { InviteFriends(); });
    OnClick(mMiddlePanel, "InvitationsButton", [this] { ShowInvitations(); });
    OnClick(mBottomPanel, "AchievementsButton", [this] { Achievements(); });
    OnClick(mBottomPanel, "LeaderboardButton", [this] { Leaderboard(); });
    OnClick(FirstChild(mSignIn.panel), "Buttons/NegativeButton", [this] { CloseSignIn(); });
    OnClick(FirstChild(mSignIn.panel), "Buttons/PositiveButton", [this] { SubmitSignIn(); });
    // The friend picker and the inbox are both ways of choosing a room, so closing either runs the
    // same steps.
    OnClick(FirstChild(mFriendPicker.panel), "Buttons/NegativeButton", [this] { CloseRoomChoice(); });
    OnClick(FirstChild(mInbox.panel), "Buttons/NegativeButton", [this] { CloseRoomChoice(); });
    OnClick(FirstChild(mWaitingRoom.panel), "Buttons/NegativeButton", [this] { WalkBack(); });
}

// --- opening

void OnlineGameUI::Show() {
    Scene& scene = GetScene();
    const Multiplayer* match = scene.Find<Multiplayer>();
    // A match left over that runs is left now; its leaving starts a frame later.
    const bool leftOver = match && match->MyParticipant() && match->state != State::StandBy;
    PrepareLobbyShow(scene, SCRIPT, Technology::Online);
    // Panels from an earlier visit close first; hiding the info text any later would remove the
    // one chosen below.
    HideConnectingAnimation();
    HideInfoText();
    HideClientInfoPanel();
    HideOwnPanels();
    OnlineGame* online = scene.Find<OnlineGame>();
    const bool available = online && online->IsAvailable();
    SetMenuOptionsVisibility(available && online->Authenticated());
    InitOffsetPosition();
    if (auto* navigator = scene.Find<PanelNavigator>()) navigator->ShowPanel(panel);
    // The first matching case wins: an unavailable service outranks a sign-in in progress, which
    // outranks a match being left. Each of these replaces the menu with a text, and only the last
    // branch shows the menu.
    if (!available) {
        HideMenu();
        ShowInfoText(OnlineGame::NOT_AVAILABLE_TEXT);
    } else if (online->Authenticating()) {
        HideMenu();
        ShowInfoText(SIGNING_IN);
    } else if (leftOver || (match && match->state == State::LeavingMatch)) {
        HideMenu();
        ShowInfoText(LEAVING_PREVIOUS_GAME);
    } else {
        ShowMenu();
    }
    // A new test is started only while the probe does not report a connection. The screen does not
    // wait for its result.
    if (auto* connectivity = scene.Find<ConnectivityProbe>(); connectivity && !connectivity->isInternetConnection())
        connectivity->TestInternetConnection(true);
}

void OnlineGameUI::HideOwnPanels() {
    mSignIn.Hide();
    mFriendPicker.Hide();
    mInbox.Hide();
    mWaitingRoom.Hide();
}

// Gives the service only when it can be used. Otherwise it has already put the explanation on
// screen, so callers simply stop on null.
OnlineGame* OnlineGameUI::Service() {
    OnlineGame* online = GetScene().Find<OnlineGame>();
    if (online && online->IsAvailable()) return online;
    HideMenu();
    ShowInfoText(OnlineGame::NOT_AVAILABLE_TEXT);
    return nullptr;
}

// --- menu and info line

void OnlineGameUI::SetMenuOptionsVisibility(bool signedIn) {
    // Signed out, only the sign-in button is on offer; the sign-out button and both groups of
    // options need an account.
    mSignInButton.SetActive(!signedIn);
    mSignOutButton.SetActive(signedIn);
    mMiddlePanel.SetActive(signedIn);
    mBottomPanel.SetActive(signedIn);
    const auto* client = GetScene().Find<GameServiceClient>();
    // The name stays empty when signed out or without a client, and the line below then shows
    // nothing instead of a half sentence.
    const std::string name = signedIn && client ? client->playerName() : "";
    mPlayerName.Require<UiText>().SetText(name.empty() ? "" : "Signed in as <b>" + name + "</b>");
}

void OnlineGameUI::ShowMenu() { mMenuPanel.SetActive(true); }

void OnlineGameUI::HideMenu() { mMenuPanel.SetActive(false); }

bool OnlineGameUI::isMenuShown() const { return mMenuPanel.ActiveInHierarchy(); }

void OnlineGameUI::ShowInfoText(const std::string& text) {
    mInfoPanel.Require("Text").Require<UiText>().SetText(text);
    mInfoPanel.SetActive(true);
}

void OnlineGameUI::HideInfoText() { mInfoPanel.SetActive(false); }

bool OnlineGameUI::isInfoPanelActive() const { return mInfoPanel.ActiveInHierarchy(); }

std::optional<std::string> OnlineGameUI::InfoText() const {
    // The text element keeps its last text while hidden, so visibility decides whether there is a
    // text to report.
    if (!isInfoPanelActive()) return std::nullopt;
    return mInfoPanel.Require("Text").Require<UiText>().Text();
}

void OnlineGameUI::InitOffsetPosition() {
    // The lift is the banner's height converted to canvas units: a height of 150 at a canvas scale
    // of 3 gives 50. Without a visible banner it stays 0, which returns the panels to their
    // recorded places. The test for a positive scale also prevents a division by zero.
    float lift = 0.0f;
    const auto* ads = GetScene().Find<AdsPort>();
    const auto* navigator = GetScene().Find<PanelNavigator>();
    if (ads && navigator && ads->IsBannerVisible() && navigator->canvasScaler() > 0.0f)
        lift = static_cast<float>(ads->BannerHeight()) / navigator->canvasScaler();
    // Only the lower edge is raised, so the middle panel gives up height at the bottom.
    mMiddlePanel.RectTransform().SetOffsetMin({mMiddleOffsetMin.x, mMiddleOffsetMin.y + lift});
    // The bottom row moves up whole: shrunk instead, its buttons would reach into a tall banner.
    mBottomPanel.RectTransform().anchoredPosition = {mBottomPosition.x, mBottomPosition.y + lift};
    // Our dialogs centre in the height above the banner.
    for (UiObject* own : {&mSignIn.panel, &mFriendPicker.panel, &mInbox.panel, &mWaitingRoom.panel})
        own->RectTransform().SetOffsetMin({0.0f, lift});
}

// --- buttons

void OnlineGameUI::SignIn() {
    OnlineGame* online = Service();
    if (!online) return;
    // Marks this attempt as coming from the menu, so a failure does not open the sign-in panel
    // with a reason.
    mSignInFromPanel = false;
    HideMenu();
    ShowInfoText(SIGNING_IN);
    online->Authenticate(false);
}

void OnlineGameUI::SignOut() {
    if (OnlineGame* online = Service()) online->SignOut();
}

void OnlineGameUI::QuickGame() {
    OnlineGame* online = Service();
    if (!online) return;
    // The text is set before the service is called, so that anything the service shows in reply
    // comes after it and is not overwritten. InviteFriends and ShowInvitations keep the same
    // order.
    HideMenu();
    ShowInfoText(PREPARING_MATCH);
    online->QuickGame();
}

void OnlineGameUI::InviteFriends() {
    OnlineGame* online = Service();
    if (!online) return;
    HideMenu();
    ShowInfoText(PREPARING_MATCH);
    online->InviteFriends();
}

void OnlineGameUI::ShowInvitations() {
    OnlineGame* online = Service();
    if (!online) return;
    HideMenu();
    ShowInfoText(LOADING);
    online->ShowInvitations();
}

void OnlineGameUI::Achievements() {
    const OnlineGame* online = GetScene().Find<OnlineGame>();
    auto* screen = GetScene().Find<AchievementsScreen>();
    // Uses a toast instead of Service(), so the menu stays in place when the player is not signed
    // in or the screen is missing.
    if (!online || !online->Authenticated() || !screen) return ShowToast(NOT_SIGNED_IN, Toast::DURATION_SHORT);
    // The callback opens this screen afresh through Show when the achievements are done.
    screen->Show([this] { Show(); });
}

void OnlineGameUI::Leaderboard() {
    const OnlineGame* online = GetScene().Find<OnlineGame>();
    auto* screen = GetScene().Find<LeaderboardScreen>();
    if (!online || !online->Authenticated() || !screen) return ShowToast(NOT_SIGNED_IN, Toast::DURATION_SHORT);
    screen->Show([this] { Show(); });
}

// --- our own panels

void OnlineGameUI::ShowSignInPanel() {
    // Show hides the screen's own dialogs, so it has to run before the sign-in panel opens. The
    // friend picker and the inbox follow the same order.
    if (!IsShown()) Show();
    HideInfoText();
    ShowMenu();
    mSignIn.Show();
}

void OnlineGameUI::SubmitSignIn() {
    const std::optional<GameServiceClient::Account> account = mSignIn.Account();
    // Without a usable account nothing is sent and the panel stays open for the player to go on
    // typing.
    if (!account) return;
    OnlineGame* online = Service();
    if (!online) return;
    mSignIn.Hide();
    // Set before SignIn is called, because the handler of the result reads this flag, however soon
    // the result comes.
    mSignInFromPanel = true;
    HideMenu();
    ShowInfoText(SIGNING_IN);
    online->SignIn(*account, mSignIn.CreateAccount());
}

void OnlineGameUI::CloseSignIn() {
    mSignIn.Hide();
    HideInfoText();
    ShowMenu();
}

void OnlineGameUI::ShowFriendPicker() {
    if (!IsShown()) Show();
    mFriendPicker.Show();
}

void OnlineGameUI::InviteFriend(const std::string& playerId) {
    mFriendPicker.Hide();
    // The text precedes Service(), which may replace it with the one saying that the service is
    // not available.
    ShowInfoText(PREPARING_MATCH);
    if (OnlineGame* online = Service()) online->InviteToRoom({playerId});
}

void OnlineGameUI::ShowInvitationsInbox() {
    if (!IsShown()) Show();
    mInbox.Show();
}

void OnlineGameUI::AcceptInvitation(const std::string& invitationId) {
    // The inbox accepts one particular invitation by its id. The pop-up dialog is closed through
    // its panel alone, since its DeclineInvitation would also send a refusal to the service.
    mInbox.Hide();
    // A dialog still asking about an invitation has its answer now: the player chose this room.
    if (auto* dialog = GetScene().Find<OnlineGameInvitationUI>()) dialog->panel.SetActive(false);
    ShowInfoText(PREPARING_MATCH);
    if (OnlineGame* online = Service()) online->AcceptInvitation(invitationId);
}

void OnlineGameUI::CloseRoomChoice() {
    mFriendPicker.Hide();
    mInbox.Hide();
    // If a room is already being set up, closing the choice means leaving that match, and the
    // method ends there. Only without such a room does it restore the menu itself.
    if (Multiplayer* match = GetScene().Find<Multiplayer>(); SettingUpRoom(match)) return match->LeaveMatch();
    HideInfoText();
    ShowMenu();
}

void OnlineGameUI::ShowWaitingRoom() { mWaitingRoom.Show(); }

void OnlineGameUI::ShowInvitationDialog(const std::string& inviterName) {
    if (auto* dialog = GetScene().Find<OnlineGameInvitationUI>()) dialog->Show(inviterName);
}

// --- connecting

void OnlineGameUI::ShowConnectingAnimation() {
    // The panel must be active before the routine starts, as the animation's loop ends as soon as
    // it finds it inactive.
    mConnectingPanel.SetActive(true);
    // Hidden and shown again between two steps, the routine still running goes on.
    if (!mDotsRunning) StartRoutine(ConnectingAnimation());
}

void OnlineGameUI::HideConnectingAnimation() {
    // The animation is not stopped here: its routine sees the inactive panel at its next step and
    // ends by itself. The waiting room closes too, as it belongs to the same phase.
    mConnectingPanel.SetActive(false);
    mWaitingRoom.Hide();
}

bool OnlineGameUI::isConnectingPanelActive() const { return mConnectingPanel.ActiveInHierarchy(); }

Routine OnlineGameUI::ConnectingAnimation() {
    // Keeps ShowConnectingAnimation from starting a second routine, which would flip the same dots
    // twice as often.
    mDotsRunning = true;
    UiObject& dots = mConnectingPanel.Require("Dots");
    // All dots start dark, so that the first round lights them whatever an earlier run left
    // behind.
    for (std::size_t i = 0; i < dots.ChildCount(); ++i) dots.Child(i).SetActive(false);
    std::size_t index = 0;
    // Each step flips one dot and moves to the next. With three dots, steps one to three light
    // them in turn, steps four to six darken them, and then it starts over. The check on the child
    // count keeps the remainder below from dividing by zero.
    while (mConnectingPanel.ActiveSelf() && dots.ChildCount() > 0) {
        index %= dots.ChildCount();
        UiObject& dot = dots.Child(index);
        dot.SetActive(!dot.ActiveSelf());
        ++index;
        co_await Seconds{DOTS_STEP_SECONDS};
    }
    mDotsRunning = false;
}

// --- the other panels

void OnlineGameUI::ShowQuickGameVariantsPanel() { mQuickGameVariantsPanel.SetActive(true); }

void OnlineGameUI::HideQuickGameVariantsPanel() { mQuickGameVariantsPanel.SetActive(false); }

bool OnlineGameUI::isQuickGameVariantsPanelActive() const { return mQuickGameVariantsPanel.ActiveInHierarchy(); }

void OnlineGameUI::InitQuickGameVariants() {
    UiObject& variants = mQuickGameVariantsPanel.Require("Variants");
    auto& grid = variants.Require<UiGridLayoutGroup>();
    const bool landscape = ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Landscape;
    // Landscape puts all variants in one row, so four variants make four columns; portrait stacks
    // them in a single column. The lower bound of 1 keeps the grid valid when there are no
    // variants.
    grid.columns = landscape ? std::max<int>(1, static_cast<int>(variants.ChildCount())) : 1;
}

void OnlineGameUI::ShowClientInfoPanel() { mClientInfoPanel.SetActive(true); }

void OnlineGameUI::HideClientInfoPanel() { mClientInfoPanel.SetActive(false); }

bool OnlineGameUI::isClientInfoPanelActive() const { return mClientInfoPanel.ActiveInHierarchy(); }

void OnlineGameUI::HideClientPanel(bool deferred) {
    if (!deferred) return HideClientInfoPanel();
    // The screen is passed as a parameter and not captured: a coroutine keeps its parameters, but
    // captures live in the lambda object, which is gone by the time the next frame resumes it.
    StartRoutine([](OnlineGameUI* self) -> Routine {
        co_await NextFrame{};
        self->HideClientInfoPanel();
    }(this));
}

// --- events

void OnlineGameUI::HandleScreenOrientationChanged(ScreenUtil::Orientation) {
    // The banner's height in canvas units changes with the canvas scale.
    InitOffsetPosition();
    // The variants are laid out again only while the screen is visible, but the banner offsets
    // above are updated regardless.
    if (IsShown()) InitQuickGameVariants();
}

void OnlineGameUI::HandleAdsBannerVisibilityChanged(bool) { InitOffsetPosition(); }

void OnlineGameUI::HandlePlayServicesConnectionChanged(bool connected) {
    // Whatever the outcome, the signing-in text gives way to the menu, whose options then follow
    // the connection.
    HideInfoText();
    ShowMenu();
    SetMenuOptionsVisibility(connected);
    // Reads the flag and resets it in one step, so a later loss of connection is not taken for a
    // failed sign-in from the panel.
    const bool fromPanel = std::exchange(mSignInFromPanel, false);
    if (connected) {
        // The password is dropped once it has served its purpose; after a failure it stays so the
        // player can correct the entry.
        mSignIn.ClearPassword();
        return;
    }
    // A failed sign-in of our panel opens it again with what was typed and why it failed.
    const OnlineGame* online = GetScene().Find<OnlineGame>();
    // If the player has left the screen meanwhile, the panel does not open over whatever is shown
    // now.
    if (fromPanel && IsShown() && online) {
        // An empty reason leaves just the general message, without a dangling colon.
        const std::string& reason = online->LastSignInFailure();
        mSignIn.Show(reason.empty() ? OnlineSignInPanel::SIGN_IN_FAILED
                                    : std::string(OnlineSignInPanel::SIGN_IN_FAILED) + ": " + reason);
    }
}

// --- back key

void OnlineGameUI::WalkBack() {
    // Steps back from the front: first the sign-in dialog, then the choice of a room, then a room
    // being set up, and finally the main menu. Each press takes one of these steps.
    if (mSignIn.IsShown()) return CloseSignIn();
    if (mFriendPicker.IsShown() || mInbox.IsShown()) return CloseRoomChoice();
    Multiplayer* match = GetScene().Find<Multiplayer>();
    // The match is left only when the screen also shows progress or a text about it; otherwise the
    // press leads to the main menu.
    if (SettingUpRoom(match) && (isConnectingPanelActive() || isInfoPanelActive() || mWaitingRoom.IsShown()))
        return match->LeaveMatch();
    if (auto* menu = GetScene().Find<MainMenuScreen>()) menu->Show();
}

// --- console

std::vector<std::string> OnlineGameUI::ShownMenuOptions() const {
    std::vector<std::string> shown;
    // With the menu hidden the list is empty, even if single buttons are still switched on.
    if (!isMenuShown()) return shown;
    for (const UiObject* button : {&mSignInButton, &mSignOutButton}) {
        if (button->ActiveInHierarchy()) shown.push_back(button->Name());
    }
    // The options are the direct children of these two groups, listed by object name in scene
    // order after the two sign-in buttons.
    for (const UiObject* group : {&mMiddlePanel, &mBottomPanel}) {
        for (std::size_t i = 0; i < group->ChildCount(); ++i)
            if (group->Child(i).ActiveInHierarchy()) shown.push_back(group->Child(i).Name());
    }
    return shown;
}

std::string OnlineGameUI::TopPanel() const {
    if (!IsShown()) return "";
    // The order decides the answer when several parts are active: with the sign-in dialog open
    // over the menu, the dialog's name is returned because it comes earlier.
    for (const UiObject* part :
         {&mSignIn.panel, &mFriendPicker.panel, &mInbox.panel, &mWaitingRoom.panel, &mQuickGameVariantsPanel,
          &mClientInfoPanel, &mConnectingPanel, &mInfoPanel, &mMenuPanel}) {
        if (part->ActiveInHierarchy()) return part->Name();
    }
    return "";
}

// The pointer leads into a member of this screen, so it must not be kept beyond the screen's life.
// It is null when no panel with a list is open.
const OnlineList* OnlineGameUI::ShownList() const {
    if (mFriendPicker.IsShown()) return &mFriendPicker.Friends();
    if (mInbox.IsShown()) return &mInbox.Invitations();
    if (mWaitingRoom.IsShown()) return &mWaitingRoom.Participants();
    return nullptr;
}

}  // namespace gsd
