/*
 * Runs the dialog shown when there is no connection: both retry buttons start the connectivity
 * test and show it as running, and the negative button closes the dialog.
 */
#include "shell/NoInternetConnectionUI.h"

#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/GameManager.h"
#include "shell/PanelLookup.h"

namespace gsd {

NoInternetConnectionUI::NoInternetConnectionUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, "NoInternetConnectionPanel")),
      mRetryButton(FirstChild(panel).Require("RetryButton")) {
    // SetRetrying switches this indicator on and off, so a scene without it is noticed when the
    // dialog is built.
    mRetryButton.Require("Image");
    OnClick(mRetryButton, "", [this] { RetryConnection(); });
    OnClick(FirstChild(panel), "Buttons/NegativeButton", [this] { Hide(); });
    OnClick(FirstChild(panel), "Buttons/PositiveButton", [this] { RetryConnection(); });
}

NoInternetConnectionUI::~NoInternetConnectionUI() { GetScene().UnregisterInstance(this); }

void NoInternetConnectionUI::Awake() { GetScene().RegisterInstance(this); }

void NoInternetConnectionUI::Show() { panel.SetActive(true); }

void NoInternetConnectionUI::Hide() {
    panel.SetActive(false);
    // Show only activates the panel, so the busy state has to be cleared here for the next opening
    // to start with a usable retry button.
    SetRetrying(false);
}

void NoInternetConnectionUI::RetryConnection() {
    if (auto* manager = GameManager::Instance()) manager->TestInternetConnection(false);
    SetRetrying(true);
}

void NoInternetConnectionUI::SetRetrying(bool retrying) {
    mRetryButton.Require("Image").SetActive(retrying);
    mRetryButton.Require<UiButton>().SetInteractable(!retrying);
}

}  // namespace gsd
