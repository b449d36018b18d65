#include "app/AutomationLobby.h"

#include "app/Json.h"
#include "lobby/bluetooth/BluetoothUI.h"
#include "lobby/wifip2p/WifiP2pUI.h"
#include "multiplayer/Multiplayer.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "shell/GameVariantUI.h"

namespace gsd {

namespace {

std::string OwnOrFirstText(const UiObject& object) {
    if (const UiText* text = object.Get<UiText>()) return text->Text();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        const UiObject& child = object.Child(i);
        if (!child.ActiveSelf()) continue;
        if (std::string text = OwnOrFirstText(child); !text.empty()) return text;
    }
    return "";
}

std::string TextOf(const UiObject* object) {
    const UiText* text = object ? object->Get<UiText>() : nullptr;
    return text ? text->Text() : "";
}

}  // namespace

std::string ListRowsJson(const UiObject& list) {
    std::string json = "[";
    bool first = true;
    for (std::size_t i = 0; i < list.ChildCount(); ++i) {
        const UiObject& row = list.Child(i);
        if (!row.ActiveSelf()) continue;
        json += (first ? "" : ",") + JsonObject().Add("name", row.Name()).Add("text", OwnOrFirstText(row)).Str();
        first = false;
    }
    return json + "]";
}

std::string LobbyStateJson(Scene& scene) {
    Scene::Activation active(scene);
    const WifiP2pUI* lobby = WifiP2pUI::Instance();
    if (!lobby) return JsonObject().Add("shown", false).Str();
    const UiObject* subPanel = lobby->ShownSubPanel();
    const UiObject* list = lobby->ShownList();
    const UiObject* title = subPanel && subPanel->ChildCount() > 0 ? subPanel->Child(0).Find("Title") : nullptr;
    const auto* variants = GameVariantUI::Instance();
    return JsonObject()
        .Add("shown", lobby->IsPanelShown())
        .Add("subPanel", subPanel ? subPanel->Name() : "")
        .Add("title", TextOf(title))
        .Add("listTitle", TextOf(list))
        .AddRaw("rows", list ? ListRowsJson(*list) : "[]")
        .Add("info", lobby->InfoText().value_or(""))
        .Add("problem", lobby->isProblemPanelActive())
        .Add("gameVariants", variants && variants->panel.ActiveInHierarchy())
        .Str();
}

std::string MatchStateJson(Scene& scene) {
    Scene::Activation active(scene);
    const Multiplayer* match = Multiplayer::Instance();
    if (!match) return JsonObject().Add("state", "").Str();
    return JsonObject()
        .Add("state", ToString(match->state))
        .Add("connectionProblem",
             match->isConnectionProblemDialogActive() ? TextOf(match->connectionProblemPanel.Find("Dialog/Text")) : "")
        .Str();
}

std::string BluetoothLobbyStateJson(Scene& scene) {
    Scene::Activation active(scene);
    const BluetoothUI* lobby = BluetoothUI::Instance();
    if (!lobby) return JsonObject().Add("shown", false).Str();
    const UiObject* subPanel = lobby->ShownSubPanel();
    const UiObject* list = lobby->ShownList();
    const UiObject* title = subPanel && subPanel->ChildCount() > 0 ? subPanel->Child(0).Find("Title") : nullptr;
    const bool scanning = lobby->isScanPanelActive();
    return JsonObject()
        .Add("shown", lobby->IsPanelShown())
        .Add("subPanel", subPanel ? subPanel->Name() : "")
        .Add("title", TextOf(title))
        .Add("listTitle", TextOf(list))
        .AddRaw("rows", list ? ListRowsJson(*list) : "[]")
        .Add("pairedTitle", scanning ? TextOf(&lobby->PairedDevices()) : "")
        .AddRaw("pairedRows", scanning ? ListRowsJson(lobby->PairedDevices()) : "[]")
        .Add("discoverableInfo", lobby->isDiscoverableInfoActive())
        .Add("discoverablePanel", lobby->isDiscoverablePanelActive())
        .Str();
}

}  // namespace gsd
