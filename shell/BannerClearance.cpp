/*
 * Sets the list's bottom edge from the offset captured at construction, not the current one, so
 * repeated calls to Apply do not add up.
 */
#include "shell/BannerClearance.h"

#include "core/MatchPorts.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiObject.h"
#include "shell/UIController.h"

namespace gsd {

BannerClearance::BannerClearance(UiObject& scrollView)
    : mScrollView(scrollView), mSceneOffsetMin(scrollView.RectTransform().OffsetMin()) {}

void BannerClearance::Apply() {
    float lift = 0.0f;
    const auto* ads = CurrentInstance<AdsPort>();
    const auto* controller = UIController::Instance();
    // Otherwise the lift stays 0. A height of 100 at scale 2 lifts by 50.
    if (ads && controller && ads->IsBannerVisible())
        lift = static_cast<float>(ads->BannerHeight()) / controller->canvasScaler();
    mScrollView.RectTransform().SetOffsetMin({mSceneOffsetMin.x, mSceneOffsetMin.y + lift});
}

}  // namespace gsd
