/*
 * Decides which full-screen panel is visible and what the back key does. ShowPanel switches
 * between panels: it hides the one in mActivePanel and remembers the new one. The back key,
 * whether from Update or from a panel's back button, ends in OnBackButtonClicked, which walks
 * through the screens in a fixed order. The class also fits the canvas to the device, chooses the
 * background for theme and orientation, and lifts the toast and chat panels above the ad banner,
 * using canvasScaler to turn pixels into canvas units.
 */
#include "shell/UIController.h"

#include "board_ui/FinishedScreen.h"
#include "board_ui/GameSetupUI.h"
#include "board_ui/MultiplayerGameSetupUI.h"
#include "board_ui/ScreenUtil.h"
#include "core/GameController.h"
#include "core/MatchPorts.h"
#include "lobby/bluetooth/BluetoothUI.h"
#include "lobby/online/OnlineGameInvitationUI.h"
#include "lobby/online/OnlineGameUI.h"
#include "lobby/wifip2p/WifiP2pUI.h"
#include "multiplayer/Chat.h"
#include "multiplayer/Multiplayer.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"
#include "shell/AchievementsUI.h"
#include "shell/EventHandler.h"
#include "shell/FeedbackUI.h"
#include "shell/GameVariantUI.h"
#include "shell/InfoUI.h"
#include "shell/LeaderboardUI.h"
#include "shell/MainMenuUI.h"
#include "shell/PanelLookup.h"
#include "shell/Prefs.h"
#include "shell/QuitGameUI.h"
#include "shell/QuitToMainMenuUI.h"
#include "shell/SettingsUI.h"
#include "shell/StatisticsUI.h"

namespace gsd {

namespace {

constexpr Vector2 kTabletReference{1556.0f, 2048.0f};
constexpr Vector2 kSmallPhoneReference{1012.0f, 1792.0f};
constexpr float kDeviceClassDiagonalInches = 7.0f;
constexpr int kDeviceClassPixels = 1000;

const UiColor kMenuTint{0.5019608f, 0.5019608f, 0.5019608f, 1.0f};
// Opaque: the window is black beneath the canvas, and the white theme's chart must stay light.
const UiColor kWhiteThemeTint{1.0f, 1.0f, 1.0f, 1.0f};
const UiColor kNormalThemeTint{1.0f, 1.0f, 1.0f, 0.8f};

template <class ScreenComponent>
bool ScreenActive(const ScreenComponent* screen) {
    return screen && screen->panel.ActiveInHierarchy();
}

}  // namespace

UIController::UIController(UiObject& sceneObject)
    : canvas(FirstChild(sceneObject)),
      bgSprites{"bg_menu", "bg_game_normal", "bg_game_white"},
      mScaler(canvas.Require<UiCanvasScaler>()),
      mBgPanel(canvas.Require("BgPanel")),
      mToastPanel(canvas.Require("ToastPanel")),
      mActivePanel(canvas.Find("MainMenuPanel")) {
    // Fetched only to throw here if the background has no image, since SetBgPanelImage needs it on
    // each call.
    mBgPanel.Require<UiImage>();
}

UIController::~UIController() {
    GetScene().UnregisterInstance(this);
    GetScene().UnregisterInstance<PanelNavigator>(this);
}

void UIController::Awake() {
    GetScene().RegisterInstance(this);
    GetScene().RegisterInstance<PanelNavigator>(this);
    AdjustReferenceResolutionToDevice();
}

void UIController::OnEnable() {
    EventHandler& events = EventHandler::Of(GetScene());
    mBannerSubscription = events.onAdBannerVisibilityChanged.Subscribe([this](bool visible) {
        OnAdBannerVisibilityChanged(visible);
    });
    // The backgrounds come in a portrait and a landscape picture.
    mOrientationSubscription = events.onScreenOrientationChanged.Subscribe([this](ScreenUtil::Orientation) {
        SetBgPanelImage(mBgImageIndex);
    });
}

void UIController::OnDisable() {
    EventHandler& events = EventHandler::Of(GetScene());
    events.onAdBannerVisibilityChanged.Unsubscribe(mBannerSubscription);
    events.onScreenOrientationChanged.Unsubscribe(mOrientationSubscription);
}

void UIController::Start() {
    if (auto* game = GameController::Instance()) game->gameState = GameController::GameState::Menu;
    if (auto* menu = MainMenuUI::Instance()) {
        mActivePanel = &menu->panel;
        menu->Show();
    }
}

void UIController::Update() {
    if (GetScene().GetInput().BackKeyDown()) OnBackButtonClicked();
}

void UIController::AdjustReferenceResolutionToDevice() {
    const float diagonal = ScreenUtil::displaySize();
    const int w = ScreenUtil::width();
    const int h = ScreenUtil::height();
    // All three measures must agree, and the comparisons are strict; otherwise the scene's own
    // resolution stays. A 10-inch 1600 x 2560 screen gets the tablet reference and a 4-inch 480 x
    // 800 one the small phone reference, while a 5-inch 720 x 1280 one is left alone because its
    // height is over 1000.
    if (diagonal > kDeviceClassDiagonalInches && w > kDeviceClassPixels && h > kDeviceClassPixels) {
        mScaler.referenceResolution = kTabletReference;
    } else if (diagonal < kDeviceClassDiagonalInches && w < kDeviceClassPixels && h < kDeviceClassPixels) {
        mScaler.referenceResolution = kSmallPhoneReference;
    }
}

Vector2 UIController::canvasReferenceResolution() const { return mScaler.referenceResolution; }

float UIController::canvasScaler() const {
    const Vector2 reference = mScaler.referenceResolution;
    const auto w = static_cast<float>(ScreenUtil::width());
    const auto h = static_cast<float>(ScreenUtil::height());
    // The references set above are portrait, so the sides swap in landscape. Against 1012 x 1792,
    // a 506 x 896 portrait screen gives (0.5 + 0.5) / 2 = 0.5, and so does the same screen turned
    // to 896 x 506.
    if (ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Landscape)
        return (w / reference.y + h / reference.x) / 2.0f;
    return (w / reference.x + h / reference.y) / 2.0f;
}

void UIController::ShowPanel(UiObject& panel) {
    // Hiding comes first so that showing the panel that is already active leaves it visible; the
    // other way round it would end up hidden. mActivePanel is null when the scene had no main menu
    // panel and nothing has been shown yet.
    if (mActivePanel) mActivePanel->SetActive(false);
    mActivePanel = &panel;
    panel.SetActive(true);
}

void UIController::GoToMenu() {
    if (auto* menu = MainMenuUI::Instance()) menu->Show();
}

// The first check that applies acts. Screens this build lacks have their place in the order
// marked where they belong.
void UIController::OnBackButtonClicked() {
    if (auto* finished = FinishedScreen::Instance(); finished && finished->BoardsShown()) {
        finished->HideBoards();
        return;
    }
    auto* quitToMenu = QuitToMainMenuUI::Instance();
    // The open dialog is closed before the match states below are looked at; otherwise back during
    // a running match would show it again instead of closing it.
    if (ScreenActive(quitToMenu)) {
        quitToMenu->Hide();
        return;
    }
    if (ScreenActive(GameSetupUI::Instance())) {
        GoToMenu();
        return;
    }
    if (auto* variants = GameVariantUI::Instance(); ScreenActive(variants)) {
        variants->WalkBack();
        return;
    }
    if (ScreenActive(MultiplayerGameSetupUI::Instance())) {
        if (quitToMenu) quitToMenu->Show();
        return;
    }
    // The invitation dialog waits for its answer, also over the online screen.
    if (ScreenActive(OnlineGameInvitationUI::Instance())) return;
    if (auto* online = OnlineGameUI::Instance(); ScreenActive(online)) {
        if (online->isQuickGameVariantsPanelActive())
            online->HideQuickGameVariantsPanel();
        else if (online->isClientInfoPanelActive() && quitToMenu)
            quitToMenu->Show();
        else
            online->WalkBack();
        return;
    }
    // Checked ahead of the game state, so that back on one of these screens returns to whoever
    // opened it even while a game is running or has ended.
    for (OnlineServiceScreen* screen :
         std::initializer_list<OnlineServiceScreen*>{AchievementsUI::Instance(), LeaderboardUI::Instance()}) {
        if (ScreenActive(screen)) {
            screen->GoBack();
            return;
        }
    }
    if (auto* game = GameController::Instance()) {
        if (game->gameState == GameController::GameState::Running) {
            if (quitToMenu) quitToMenu->Show();
            return;
        }
        // An ended game can no longer be broken off, so back leaves it without asking; a running
        // one gets the dialog first.
        if (game->gameState == GameController::GameState::Ended) {
            if (quitToMenu) quitToMenu->QuitToMainMenu();
            return;
        }
    }
    if (ScreenActive(SettingsUI::Instance())) {
        // The toggles wrote their changes to the store as they were clicked; leaving the screen
        // this way flushes them to disk.
        Prefs::SaveToDisk();
        GoToMenu();
        return;
    }
    if (ScreenActive(InfoUI::Instance())) {
        GoToMenu();
        return;
    }
    if (auto* feedback = FeedbackUI::Instance(); ScreenActive(feedback)) {
        feedback->Hide();
        return;
    }
    if (ScreenActive(StatisticsUI::Instance())) {
        GoToMenu();
        return;
    }
    auto* quitGame = QuitGameUI::Instance();
    if (ScreenActive(quitGame)) {
        quitGame->Hide();
        return;
    }
    if (auto* bluetooth = BluetoothUI::Instance(); ScreenActive(bluetooth)) {
        bluetooth->WalkBack();
        return;
    }
    if (auto* wifi = WifiP2pUI::Instance(); ScreenActive(wifi)) {
        wifi->WalkBack();
        return;
    }
    // A dialog of the match waits for its own answer.
    if (const Multiplayer* match = Multiplayer::Instance();
        match && (match->connectionProblemPanel.ActiveInHierarchy() ||
                  match->hostConnectionInfoPanel.ActiveInHierarchy() ||
                  match->differentAppVersionPanel.ActiveInHierarchy()))
        return;
    // No check above claimed the key, so it asks whether to quit; another press finds the dialog
    // open and closes it.
    if (quitGame) quitGame->Show();
}

void UIController::SetBgPanelImage(int imageIndex) {
    // Kept so that the orientation handler can pick the picture again for the same index.
    mBgImageIndex = imageIndex;
    std::size_t picture = 0;
    UiColor tint = kMenuTint;
    // Any index but 0 asks for a game picture, and the theme, not the index, decides which: the
    // white theme in landscape loads "bg_game_white_landscape". Without a game controller the
    // normal one is used.
    if (imageIndex != 0) {
        const auto* game = GameController::Instance();
        const bool white = game && game->Theme() == GameController::GameTheme::White;
        picture = white ? 2 : 1;
        tint = white ? kWhiteThemeTint : kNormalThemeTint;
    }
    const bool landscape = ScreenUtil::screenOrientation() == ScreenUtil::Orientation::Landscape;
    auto& image = mBgPanel.Require<UiImage>();
    image.SetTexture(bgSprites[picture] + (landscape ? "_landscape" : "_portrait"));
    image.SetColor(tint);
}

void UIController::OnAdBannerVisibilityChanged(bool visible) {
    const auto* ads = GetScene().Find<AdsPort>();
    // The banner height is in pixels and the offset in canvas units: 100 pixels at a scaler of 0.5
    // lift the panels by 200. Without a visible banner or an ads port the lift is 0, which puts
    // them back down.
    const float lift = visible && ads ? static_cast<float>(ads->BannerHeight()) / canvasScaler() : 0.0f;
    mToastPanel.RectTransform().SetOffsetMin({0.0f, lift});
    if (Chat* chat = Chat::Instance()) chat->panel.RectTransform().SetOffsetMin({0.0f, lift});
}

}  // namespace gsd
