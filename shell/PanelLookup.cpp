/*
 * Finds scene objects by their place in the hierarchy and throws when one is missing, so that a
 * broken scene shows up while the screens are being built rather than at the first click.
 */
#include "shell/PanelLookup.h"

#include "platform/ui/UiObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiSelectables.h"
#include "shell/ShellScreens.h"

namespace gsd {

UiObject& FirstChild(UiObject& object) {
    if (object.ChildCount() == 0) throw UiMissingObject(object.Describe() + " has no child");
    return object.Child(0);
}

UiObject& FindPanel(UiObject& sceneObject, std::string_view name) { return FirstChild(sceneObject).Require(name); }

UiObject& ScrollContent(UiObject& panel) {
    UiObject& scrollView = panel.Require("ScrollView");
    UiObject* content = scrollView.Require<UiScrollView>().Content();
    if (!content) throw UiMissingObject(scrollView.Describe() + " has no content object");
    return *content;
}

void OnClick(UiObject& parent, std::string_view path, std::function<void()> action) {
    parent.Require(path).Require<UiButton>().OnClick().AddListener(std::move(action));
}

void WireBackButton(UiObject& panel) {
    // The navigator is looked up at click time, not captured, so the button follows whichever
    // scene is running then and does nothing if none is registered.
    OnClick(panel, "BackButton", [] {
        if (auto* navigator = CurrentInstance<PanelNavigator>()) navigator->OnBackButtonClicked();
    });
}

}  // namespace gsd
