#include "shell/MainMenuUI.h"

#include "board_ui/GameSetupUI.h"
#include "board_ui/MultiplayerGameSetupUI.h"
#include "board_ui/ScreenUtil.h"
#include "core/GameController.h"
#include "lobby/bluetooth/BluetoothUI.h"
#include "lobby/wifip2p/WifiP2pUI.h"
#include "platform/system/ApplicationInfo.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/EventHandler.h"
#include "shell/FeedbackUI.h"
#include "shell/InfoUI.h"
#include "shell/PanelLookup.h"
#include "shell/Prefs.h"
#include "shell/SettingsUI.h"
#include "shell/StatisticsUI.h"
#include "shell/Toast.h"
#include "shell/UIController.h"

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

// Services a later version brings: their buttons say so.
struct LaterButton {
    const char* path;
    const char* notice;
};
constexpr LaterButton kLaterButtons[] = {
    {"Menu/Multiplayer/OnlineGameButton", "Online play comes in a later version"},
    {"Menu/Multiplayer2", "Online play comes in a later version"},
    {"Top/AchievementsButton", "Achievements come in a later version"},
    {"Top/LeaderboardButton", "Leaderboards come in a later version"},
    {"Top/SignInButton", "Signing in comes in a later version"},
};

}  // namespace

MainMenuUI::MainMenuUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, "MainMenuPanel")),
      mSoundSprite{"icon_sound_on", "icon_sound_off"},
      mMenu(panel.Require("Menu")),
      mBottom(panel.Require("Bottom")),
      mSoundIcon(FirstChild(panel.Require("Top/SoundButton")).Require<UiImage>()) {
    OnClick(panel, "Menu/Singleplayer", [this] { Singleplayer(); });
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
    for (const LaterButton& later : kLaterButtons)
        OnClick(panel, later.path, [notice = later.notice] { ShowToast(notice, Toast::DURATION_SHORT, true); });
    OnClick(panel, "Top/SoundButton", [this] { SwitchSound(); });
    OnClick(panel, "Bottom/Right/AndroidShare", [this] { AndroidShare(); });
    OnClick(panel, "Bottom/Right/Rate", [this] { Rate(); });
    OnClick(panel, "Bottom/Right/MoreGames", [this] { MoreGames(); });
    for (const char* path : kContractButtons) panel.Require(path).Require<UiButton>();
    panel.Require("Top/SignInButton/Image");
    panel.Require("Top/SignInButton/SigningImage");
}

MainMenuUI::~MainMenuUI() {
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
}

void MainMenuUI::OnDisable() {
    EventHandler& events = EventHandler::Of(GetScene());
    events.onScreenOrientationChanged.Unsubscribe(mOrientationSubscription);
    events.onAdBannerVisibilityChanged.Unsubscribe(mBannerSubscription);
}

void MainMenuUI::Start() {
    ShowSoundIcon();
    mBottom.Require("Left").SetActive(false);
}

void MainMenuUI::Show() {
    InitPositions();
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
    if (ads && controller && ads->IsBannerVisible())
        offset.y = static_cast<float>(ads->BannerHeight()) / controller->canvasScaler();
    const bool portrait = ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Portrait;
    mMenu.RectTransform().anchoredPosition = {offset.x / 2.0f, offset.y / 2.0f + (portrait ? 100.0f : 50.0f)};
    mBottom.RectTransform().anchoredPosition = {offset.x, offset.y + 250.0f};
}

void MainMenuUI::SwitchSound() {
    if (auto* game = GameController::Instance()) game->SetSound(!game->Sound());
    ShowSoundIcon();
}

void MainMenuUI::ShowSoundIcon() {
    const auto* game = GameController::Instance();
    const bool on = game ? game->Sound() : Prefs::Load(GameController::PREF_SOUND, true);
    mSoundIcon.SetTexture(mSoundSprite[on ? 0 : 1]);
}

void MainMenuUI::MoreGames() { OpenStorePage(storePages.developerPage, "MoreGames"); }

void MainMenuUI::Rate() { OpenStorePage(storePages.appPage, "RateApp"); }

void MainMenuUI::OpenStorePage(const std::string& url, std::string_view eventName) {
    if (!GetScene().GetUrlOpener().OpenURL(url)) ShowToast("Cannot open the store page", Toast::DURATION_SHORT);
    LogClicked(eventName);
}

void MainMenuUI::AndroidShare() {
    const std::string text = ApplicationInfo::Current().productName + ": " + storePages.appPage;
    if (!GetScene().GetClipboard().SetText(text)) {
        ShowToast("Cannot copy the link: there is no clipboard", Toast::DURATION_SHORT);
        return;
    }
    ShowToast("Link copied to the clipboard", Toast::DURATION_SHORT);
    LogClicked("AndroidShare");
}

void MainMenuUI::LogClicked(std::string_view eventName) {
    if (auto* analytics = GetScene().Find<AnalyticsPort>()) analytics->LogEvent(eventName, "action", "Clicked");
}

}  // namespace gsd
