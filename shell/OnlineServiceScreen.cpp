/*
 * Opens a service screen through UIController and remembers where its back key leads. Open stores
 * the callback, fits the scroll view to the banner and shows the panel; GoBack cancels the loads
 * and runs the callback, or shows the main menu when there is none. While the component is
 * enabled, banner changes refit the list.
 */
#include "shell/OnlineServiceScreen.h"

#include "platform/ui/UiObject.h"
#include "shell/EventHandler.h"
#include "shell/PanelLookup.h"
#include "shell/ShellScreens.h"
#include "shell/UIController.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

OnlineServiceScreen::OnlineServiceScreen(UiObject& screenPanel)
    : panel(screenPanel), mRows(ScrollContent(panel)), mBannerClearance(panel.Require("ScrollView")) {
    WireBackButton(panel);
}

bool OnlineServiceScreen::IsShown() const { return panel.ActiveInHierarchy(); }

void OnlineServiceScreen::Open(std::function<void()> back) {
    mBack = std::move(back);
    mBannerClearance.Apply();
    if (auto* controller = UIController::Instance()) controller->ShowPanel(panel);
}

void OnlineServiceScreen::GoBack() {
    loads.Cancel();
    // The callback is taken out before it runs, so it serves once and may call Open again without
    // its new target being wiped.
    if (const std::function<void()> back = std::exchange(mBack, nullptr)) return back();
    if (auto* menu = GetScene().Find<MainMenuScreen>()) menu->Show();
}

OnlineGame* OnlineServiceScreen::SignedInService() const {
    OnlineGame* online = GetScene().Find<OnlineGame>();
    return online && online->Authenticated() ? online : nullptr;
}

void OnlineServiceScreen::OnEnable() {
    mBannerSubscription =
        EventHandler::Of(GetScene()).onAdBannerVisibilityChanged.Subscribe([this](bool) { mBannerClearance.Apply(); });
}

void OnlineServiceScreen::OnDisable() {
    EventHandler::Of(GetScene()).onAdBannerVisibilityChanged.Unsubscribe(mBannerSubscription);
}

}  // namespace gsd
