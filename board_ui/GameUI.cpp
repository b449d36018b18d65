/*
 * Connects the game panel's widgets to the match: the controller shows and hides the screen
 * through its port, and button presses go back to the controller or to the multiplayer session.
 * The widgets are looked up once in the constructor and held as references. The result panel
 * switches between an open rematch offer and a waiting state.
 */
#include "board_ui/GameUI.h"

#include "board_ui/FinishedScreen.h"
#include "core/GameController.h"
#include "multiplayer/Multiplayer.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/EventHandler.h"
#include "shell/PanelLookup.h"
#include "shell/ShellScreens.h"

namespace gsd {

// `panel` is declared ahead of the private references, so it is bound first and the lookups below
// it can use it. mResultPanel likewise precedes the widgets found inside it.
GameUI::GameUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, "GamePanel")),
      mResultPanel(panel.Require("ResultPanel")),
      mGameResult(mResultPanel.Require("GameResult").Require<UiText>()),
      mRematchButton(mResultPanel.Require("RematchButton").Require<UiButton>()),
      mWaitingText(mResultPanel.Require("WaitingText")),
      mPlayerTurnText(panel.Require("PlayerTurnText").Require<UiText>()) {
    WireBackButton(panel);
    mRematchButton.OnClick().AddListener([this] { Rematch(); });
}

GameUI::~GameUI() {
    GetScene().UnregisterInstance<GameScreenPort>(this);
    GetScene().UnregisterInstance(this);
}

void GameUI::Awake() {
    GetScene().RegisterInstance<GameScreenPort>(this);
    GetScene().RegisterInstance(this);
}

void GameUI::OnEnable() {
    // The returned id is kept because OnDisable needs it to remove this handler.
    mOrientationSubscription =
        EventHandler::Of(GetScene()).onScreenOrientationChanged.Subscribe([this](ScreenUtil::Orientation orientation) {
            HandleScreenOrientationChanged(orientation);
        });
}

void GameUI::OnDisable() {
    EventHandler::Of(GetScene()).onScreenOrientationChanged.Unsubscribe(mOrientationSubscription);
}

// The event reports only changes, so the orientation at start-up is applied by hand.
void GameUI::Start() { HandleScreenOrientationChanged(ScreenUtil::screenOrientation()); }

void GameUI::Show() {
    if (PanelNavigator* ui = CurrentInstance<PanelNavigator>()) ui->ShowPanel(panel);
    // Clears away a result left from an earlier match.
    HideResultPanel();
}

void GameUI::HideResultPanel() { mResultPanel.SetActive(false); }

void GameUI::SetFinishedScreenEnabled(bool enabled) {
    if (FinishedScreen* finished = GetScene().Find<FinishedScreen>()) finished->SetEnabled(enabled);
}

void GameUI::Rematch() {
    GameController* controller = GameController::Instance();
    if (!controller) return;
    // With no other participant to wait for, the controller restarts at once and the button stays
    // usable.
    if (controller->gameType == GameController::GameType::Singleplayer) {
        controller->Rematch();
        return;
    }
    // A multiplayer rematch starts once every participant has asked; the player waits until then.
    mRematchButton.SetInteractable(false);
    mWaitingText.SetActive(true);
    if (Multiplayer* multiplayer = Multiplayer::Instance()) multiplayer->RematchRequest();
}

void GameUI::DisplayResult(const std::string& result) {
    mGameResult.SetText(result);
    mResultPanel.SetActive(true);
    // Undoes the waiting state that a multiplayer Rematch leaves behind, so the next result can be
    // answered again.
    mRematchButton.SetInteractable(true);
    mWaitingText.SetActive(false);
}

void GameUI::SetPlayerTurnText(const std::string& infoText) { mPlayerTurnText.SetText(infoText); }

void GameUI::HandleScreenOrientationChanged(ScreenUtil::Orientation orientation) {
    const bool landscape = orientation == ScreenUtil::Orientation::Landscape;
    UiRectTransform& rect = mPlayerTurnText.Owner().RectTransform();
    // Portrait gets a narrower box placed lower, with a larger font.
    rect.anchoredPosition = landscape ? Vector2{0.0f, -105.0f} : Vector2{0.0f, -150.0f};
    rect.sizeDelta = landscape ? Vector2{1400.0f, 200.0f} : Vector2{585.0f, 200.0f};
    mPlayerTurnText.SetFontSize(landscape ? 44.0f : 52.0f);
}

}  // namespace gsd
