/*
 * Shows the help page and keeps its scroll view clear of the ad banner, both when the page opens
 * and when the banner changes while the page is on screen.
 */
#include "shell/InfoUI.h"

#include "platform/ui/UiObject.h"
#include "shell/EventHandler.h"
#include "shell/PanelLookup.h"
#include "shell/ShellScreens.h"
#include "shell/UIController.h"

namespace gsd {

// `panel` is declared before `mBannerClearance`, so it is already bound when the scroll view is
// looked up in it.
InfoUI::InfoUI(UiObject& sceneObject)
    : panel(FindPanel(sceneObject, "HelpPanel")), mBannerClearance(panel.Require("ScrollView")) {
    ScrollContent(panel);  // the page's texts live there: a scene without them is broken
    WireBackButton(panel);
}

InfoUI::~InfoUI() { GetScene().UnregisterInstance(this); }

void InfoUI::Awake() { GetScene().RegisterInstance(this); }

void InfoUI::OnEnable() {
    mBannerSubscription = EventHandler::Of(GetScene()).onAdBannerVisibilityChanged.Subscribe([this](bool visible) {
        HandleAdBannerVisibilityChanged(visible);
    });
}

void InfoUI::OnDisable() { EventHandler::Of(GetScene()).onAdBannerVisibilityChanged.Unsubscribe(mBannerSubscription); }

void InfoUI::Show() {
    InitOffsetPosition();
    if (auto* controller = UIController::Instance()) controller->ShowPanel(panel);
}

void InfoUI::InitOffsetPosition() { mBannerClearance.Apply(); }

void InfoUI::HandleAdBannerVisibilityChanged(bool) {
    // A hidden page can skip the change, because Show applies the clearance before it opens the
    // panel.
    if (panel.ActiveInHierarchy()) InitOffsetPosition();
}

}  // namespace gsd
