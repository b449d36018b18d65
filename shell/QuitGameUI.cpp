/*
 * Shows and hides the quit dialog, whose negative button only closes it and whose positive button
 * asks the scene to quit; the instance is registered in Awake and taken out in the destructor.
 */
#include "shell/QuitGameUI.h"

#include "core/MatchPorts.h"
#include "platform/ui/UiObject.h"
#include "shell/PanelLookup.h"

namespace gsd {

QuitGameUI::QuitGameUI(UiObject& sceneObject) : panel(FindPanel(sceneObject, "QuitGamePanel")) {
    OnClick(FirstChild(panel), "Buttons/NegativeButton", [this] { Hide(); });
    OnClick(FirstChild(panel), "Buttons/PositiveButton", [this] { QuitGame(); });
}

QuitGameUI::~QuitGameUI() { GetScene().UnregisterInstance(this); }

void QuitGameUI::Awake() { GetScene().RegisterInstance(this); }

void QuitGameUI::Show() { panel.SetActive(true); }

void QuitGameUI::Hide() { panel.SetActive(false); }

void QuitGameUI::QuitGame() {
    // Logged first, before the scene is told to quit.
    if (auto* analytics = GetScene().Find<AnalyticsPort>()) analytics->LogEvent("QuitGame", "action", "Clicked");
    GetScene().Quit();
}

}  // namespace gsd
