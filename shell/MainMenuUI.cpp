/*
 * Wires the main menu's buttons to the other screens and to the sign-in, sound, store and share
 * actions. The other screens are reached through their current instances, so the menu holds no
 * references to them. Show brings the layout, the sign-in button and the sound icon up to date and
 * puts the game in its menu state. While the component is enabled, three event subscriptions keep
 * the layout and the sign-in button current. The sign-in button's own state, shown or hidden, also
 * decides whether a new connection is announced.
 */
#include "shell/MainMenuUI.h"

#include "board_ui/GameSetupUI.h"
#include "board_ui/MultiplayerGameSetupUI.h"
#include "board_ui/ScreenUtil.h"
#include "core/GameController.h"
#include "lobby/bluetooth/BluetoothUI.h"
#include "lobby/online/OnlineGameUI.h"
#include "lobby/wifip2p/WifiP2pUI.h"
#include "platform/system/ApplicationInfo.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/AchievementsUI.h"
#include "shell/EventHandler.h"
#include "shell/FeedbackUI.h"
#include "shell/InfoUI.h"
#include "shell/LeaderboardUI.h"
#include "shell/PanelLookup.h"
#include "shell/Prefs.h"
#include "shell/SettingsUI.h"
#include "shell/StatisticsUI.h"
#include "shell/Toast.h"
#include "shell/UIController.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

namespace {

// Every button of the scene contract, whatever wires it (or keeps it hidden).
constexpr const char* kContractButtons[] = {
    "Menu/Multiplayer/OnlineGameButton",
    "Menu/Multiplayer2",
    "Menu/Settings",
    "Top/AchievementsButton",
    "Top/LeaderboardButton",
    "Top/SignInButton",
    "Top/FeedbackButton",
    "Top/InfoButton",
    "Bottom/Left/FBLogout",
    "Bottom/Left/FBShare",
    "Bottom/Left/FBInvite",
};

}  // namespace

MainMenuUI::MainMenuUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, "MainMenuPanel")),
      mSoundSprite{"icon_sound_on", "icon_sound_off"},
      mMenu(panel.Require("Menu")),
      mBottom(panel.Require("Bottom")),
      mSoundIcon(FirstChild(panel.Require("Top/SoundButton")).Require<UiImage>()),
      mSignInButton(panel.Require("Top/SignInButton")) {
    OnClick(panel, "Menu/Singleplayer", [this] { Singleplayer(); });
    // The lobby is looked up when the button is pressed, not when the menu is built, so the order
    // in which the screens are created does not matter. Without an instance the press does
    // nothing. The handlers below follow the same pattern.
    OnClick(panel, "Menu/Multiplayer/BluetoothButton", [] {
        if (auto* lobby = BluetoothUI::Instance()) lobby->Show();
    });
    OnClick(panel, "Menu/Multiplayer/WifiButton", [] {
        if (auto* lobby = WifiP2pUI::Instance()) lobby->Show();
    });
    OnClick(panel, "Menu/Statistics", [] {
        if (auto* statistics = StatisticsUI::Instance()) statistics->Show();
    });
    OnClick(panel, "Menu/Settings", [] {
        if (auto* settings = SettingsUI::Instance()) settings->Show();
    });
    OnClick(panel, "Top/InfoButton", [] {
        if (auto* info = InfoUI::Instance()) info->Show();
    });
    OnClick(panel, "Top/FeedbackButton", [] {
        if (auto* feedback = FeedbackUI::Instance()) feedback->Show();
    });
    // Two buttons of the scene, in different places of the menu, open the same online lobby.
    const auto online = [] {
        if (auto* lobby = OnlineGameUI::Instance()) lobby->Show();
    };
    OnClick(panel, "Menu/Multiplayer/OnlineGameButton", online);
    OnClick(panel, "Menu/Multiplayer2", online);
    OnClick(panel, "Top/AchievementsButton", [this] { Achievements(); });
    OnClick(panel, "Top/LeaderboardButton", [this] { Leaderboard(); });
    OnClick(panel, "Top/SignInButton", [this] { OnlineGameSignIn(); });
    OnClick(panel, "Top/SoundButton", [this] { SwitchSound(); });
    OnClick(panel, "Bottom/Right/AndroidShare", [this] { AndroidShare(); });
    OnClick(panel, "Bottom/Right/Rate", [this] { Rate(); });
    OnClick(panel, "Bottom/Right/MoreGames", [this] { MoreGames(); });
    // This covers buttons that get no handler above, such as "Bottom/Left/FBShare", so the scene
    // contract is checked as a whole when the menu is built.
    for (const char* path : kContractButtons) panel.Require(path).Require<UiButton>();
    // SetSignInBusy swaps these two pictures, so they are looked up here before the first sign-in
    // needs them.
    panel.Require("Top/SignInButton/Image");
    panel.Require("Top/SignInButton/SigningImage");
}

MainMenuUI::~MainMenuUI() {
    // Each type the menu was registered under in Awake has its own entry, so each is removed
    // separately.
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<SetupMenuPort>(this);
    GetScene().UnregisterInstance<MainMenuScreen>(this);
}

void MainMenuUI::Awake() {
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<SetupMenuPort>(this);
    GetScene().RegisterInstance<MainMenuScreen>(this);
}

void MainMenuUI::OnEnable() {
    EventHandler& events = EventHandler::Of(GetScene());
    mOrientationSubscription = events.onScreenOrientationChanged.Subscribe([this](ScreenUtil::Orientation) {
        InitPositions();
    });
    mBannerSubscription = events.onAdBannerVisibilityChanged.Subscribe([this](bool) { InitPositions(); });
    mConnectionSubscription = events.onPlayServicesConnectionChanged.Subscribe(
        [this](bool connected) { InitPlayServicesButtons(connected); });
}

void MainMenuUI::OnDisable() {
    EventHandler& events = EventHandler::Of(GetScene());
    events.onScreenOrientationChanged.Unsubscribe(mOrientationSubscription);
    events.onAdBannerVisibilityChanged.Unsubscribe(mBannerSubscription);
    events.onPlayServicesConnectionChanged.Unsubscribe(mConnectionSubscription);
}

void MainMenuUI::Start() {
    ShowSoundIcon();
    // Hiding the parent hides the three "FB" buttons in it, which have no click handler here.
    mBottom.Require("Left").SetActive(false);
}

void MainMenuUI::Show() {
    InitPositions();
    const auto* online = OnlineGame::Instance();
    // The connection may have changed while the component was disabled and unsubscribed, so the
    // state is read afresh. No online service counts as signed out.
    InitPlayServicesButtons(online && online->Authenticated());
    if (auto* game = GameController::Instance()) game->gameState = GameController::GameState::Menu;
    auto* controller = UIController::Instance();
    if (controller) controller->ShowPanel(panel);
    HideSetup();
    if (controller) controller->SetBgPanelImage(0);
    ShowSoundIcon();
}

bool MainMenuUI::IsShown() const { return panel.ActiveInHierarchy(); }

void MainMenuUI::HideSetup() {
    if (auto* setup = GameSetupUI::Instance()) setup->SetEnabled(false);
    if (auto* setup = MultiplayerGameSetupUI::Instance()) setup->SetEnabled(false);
}

void MainMenuUI::Singleplayer() {
    // The type is set before the set-up screen opens, so that screen already finds a single-player
    // game.
    if (auto* game = GameController::Instance()) {
        game->gameType = GameController::GameType::Singleplayer;
        game->gameState = GameController::GameState::Menu;
    }
    if (auto* setup = GameSetupUI::Instance()) setup->Show();
}

void MainMenuUI::InitPositions() {
    Vector2 offset{0.0f, 0.0f};
    const auto* ads = GetScene().Find<AdsPort>();
    const auto* controller = UIController::Instance();
    // With no banner, or without the ads or the controller, the offset stays zero and only the
    // fixed distances below apply. The banner height is divided by the canvas scale to turn it
    // into canvas units.
    if (ads && controller && ads->IsBannerVisible())
        offset.y = static_cast<float>(ads->BannerHeight()) / controller->canvasScaler();
    const bool portrait = ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Portrait;
    // The menu moves by half the banner offset, the bottom row by all of it. For example, a banner
    // of 120 at scale 2 gives an offset of 60: in portrait the menu sits at 30 + 100 = 130 and the
    // bottom row at 60 + 250 = 310.
    mMenu.RectTransform().anchoredPosition = {offset.x / 2.0f, offset.y / 2.0f + (portrait ? 100.0f : 50.0f)};
    mBottom.RectTransform().anchoredPosition = {offset.x, offset.y + 250.0f};
}

void MainMenuUI::InitPlayServicesButtons(bool connected) {
    // Signed out (or a sign-in failed), the button is back and idle, even if it was hidden before.
    if (!connected) {
        mSignInButton.SetActive(true);
        SetSignInBusy(false);
        return;
    }
    // Show calls this every time the menu opens. A button that is already hidden means the sign-in
    // was handled before, and without this return the notice would appear on each visit.
    if (!mSignInButton.ActiveSelf()) return;
    mSignInButton.SetActive(false);
    ShowToast("Signed in", Toast::DURATION_SHORT);
}

void MainMenuUI::SetSignInBusy(bool busy) {
    mSignInButton.Require("SigningImage").SetActive(busy);
    mSignInButton.Require("Image").SetActive(!busy);
    // A locked button keeps a second press from starting another sign-in while one is running.
    mSignInButton.Require<UiButton>().SetInteractable(!busy);
}

void MainMenuUI::OnlineGameSignIn() {
    OnlineGame* online = OnlineGame::Instance();
    if (!online || !online->IsAvailable()) {
        ShowToast(OnlineGame::NOT_AVAILABLE_TEXT, Toast::DURATION_SHORT, true);
        return;
    }
    // Busy is set before the request, so an answer that arrives during the call can still reset
    // the button. In the opposite order this line would overwrite that reset.
    SetSignInBusy(true);
    online->Authenticate(false);
}

void MainMenuUI::Achievements() { OpenServiceScreen(AchievementsUI::Instance()); }

void MainMenuUI::Leaderboard() { OpenServiceScreen(LeaderboardUI::Instance()); }

// One template serves both screens because it needs nothing from them but a Show that takes a way
// back; null is passed for it here.
template <class Screen>
void MainMenuUI::OpenServiceScreen(Screen* screen) {
    const auto* online = OnlineGame::Instance();
    if (online && online->Authenticated() && screen) return screen->Show(nullptr);
    // The button may be hidden from an earlier sign-in, so it is brought back idle and the player
    // can sign in from here.
    mSignInButton.SetActive(true);
    SetSignInBusy(false);
    ShowToast("Not signed in", Toast::DURATION_SHORT, true);
}

void MainMenuUI::SwitchSound() {
    if (auto* game = GameController::Instance()) game->SetSound(!game->Sound());
    ShowSoundIcon();
}

void MainMenuUI::ShowSoundIcon() {
    const auto* game = GameController::Instance();
    // Without a game controller the stored setting is read directly, and sound counts as on if
    // nothing was stored.
    const bool on = game ? game->Sound() : Prefs::Load(GameController::PREF_SOUND, true);
    mSoundIcon.SetTexture(mSoundSprite[on ? 0 : 1]);
}

void MainMenuUI::MoreGames() { OpenStorePage(storePages.developerPage, "MoreGames"); }

void MainMenuUI::Rate() { OpenStorePage(storePages.appPage, "RateApp"); }

void MainMenuUI::OpenStorePage(const std::string& url, std::string_view eventName) {
    // The click is logged whether or not the page opened, unlike AndroidShare, which logs only
    // after a successful copy.
    if (!GetScene().GetUrlOpener().OpenURL(url)) ShowToast("Cannot open the store page", Toast::DURATION_SHORT);
    LogClicked(eventName);
}

void MainMenuUI::AndroidShare() {
    // The copied text has the form "Name: address", with the product name taken from the running
    // application.
    const std::string text = ApplicationInfo::Current().productName + ": " + storePages.appPage;
    if (!GetScene().GetClipboard().SetText(text)) {
        ShowToast("Cannot copy the link: there is no clipboard", Toast::DURATION_SHORT);
        return;
    }
    ShowToast("Link copied to the clipboard", Toast::DURATION_SHORT);
    LogClicked("AndroidShare");
}

void MainMenuUI::LogClicked(std::string_view eventName) {
    // Analytics are optional: without a registered port the event is dropped.
    if (auto* analytics = GetScene().Find<AnalyticsPort>()) analytics->LogEvent(eventName, "action", "Clicked");
}

}  // namespace gsd
