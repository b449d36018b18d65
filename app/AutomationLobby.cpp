/*
 * Describes the menus and lobbies as JSON for the automation console. Each state function
 * activates the scene it is given, looks up the screen's single instance and reads what it holds,
 * changing nothing in the screens. A screen missing from the scene gives a short object, so
 * callers need not know which scene is loaded. The helpers at the top turn objects and rows into
 * strings and treat an absent object as empty text.
 */
#include "app/AutomationLobby.h"

#include "app/Json.h"
#include "lobby/bluetooth/BluetoothUI.h"
#include "lobby/online/OnlineGameInvitationUI.h"
#include "lobby/online/OnlineGameUI.h"
#include "lobby/wifip2p/WifiP2pUI.h"
#include "multiplayer/Multiplayer.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "shell/AchievementsUI.h"
#include "shell/GameVariantUI.h"
#include "shell/LeaderboardUI.h"
#include "shell/PanelLookup.h"
#include "transport/online/OnlineGame.h"

namespace gsd {

namespace {

// Searches depth first and stops at the first text that is not empty. An object with a text
// component of its own answers with that even when it is empty, and its children are not searched.
std::string OwnOrFirstText(const UiObject& object) {
    if (const UiText* text = object.Get<UiText>()) return text->Text();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        const UiObject& child = object.Child(i);
        // Hidden children are passed over with all they contain, so the result is text from the
        // visible part of a row.
        if (!child.ActiveSelf()) continue;
        if (std::string text = OwnOrFirstText(child); !text.empty()) return text;
    }
    return "";
}

// Accepts null, so the result of a Find can be passed on unchecked. Unlike OwnOrFirstText it does
// not look into the children.
std::string TextOf(const UiObject* object) {
    const UiText* text = object ? object->Get<UiText>() : nullptr;
    return text ? text->Text() : "";
}

std::string TextAt(const UiObject& row, const char* path) { return TextOf(row.Find(path)); }

std::string Strings(const std::vector<std::string>& items) {
    std::string json = "[";
    for (std::size_t i = 0; i < items.size(); ++i) json += (i ? "," : "") + JsonObject::Quote(items[i]);
    return json + "]";
}

// The rows of a list, each as the texts of these children.
std::string RowTextsJson(const UiObject& list, std::initializer_list<const char*> children) {
    // Takes inactive rows as well, so the index can decide the comma. The child paths become the
    // keys, as in {"name":"Row1","Rank":"1","Name":"Ann","Score":"90"}; "name" is the row object
    // and "Name" its text.
    std::string json = "[";
    for (std::size_t i = 0; i < list.ChildCount(); ++i) {
        const UiObject& row = list.Child(i);
        JsonObject object;
        object.Add("name", row.Name());
        for (const char* child : children) object.Add(child, TextAt(row, child));
        json += (i ? "," : "") + object.Str();
    }
    return json + "]";
}

}  // namespace

// Lists active rows only, each with its first visible text. The comma needs a flag because a
// hidden row 0 would otherwise leave one at the start.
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
    // The title is sought under the sub-panel's first child, so the order of children matters. The
    // count is tested before Child(0) is taken, and a missing title ends up as empty text.
    const UiObject* title = subPanel && subPanel->ChildCount() > 0 ? subPanel->Child(0).Find("Title") : nullptr;
    const auto* variants = GameVariantUI::Instance();
    // Every field is present whether or not the lobby is shown, with "" or [] where nothing
    // applies, so a script can read them without testing for the key.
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

// The problem text is reported only while its dialog is active; text left in a hidden dialog does
// not count. Without a match both the state is empty and that key is absent.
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

std::string OnlineLobbyStateJson(Scene& scene) {
    Scene::Activation active(scene);
    const OnlineGameUI* screen = OnlineGameUI::Instance();
    if (!screen) return JsonObject().Add("shown", false).Str();
    // The service and the invitation may be missing although the screen exists; they then read as
    // unavailable, signed out and without an invitation.
    const OnlineGame* online = OnlineGame::Instance();
    const OnlineGameInvitationUI* invitation = OnlineGameInvitationUI::Instance();
    const OnlineSignInPanel& signIn = screen->SignInDialog();
    const OnlineList* list = screen->ShownList();
    // The sign-in part is filled in even while that dialog is hidden, so look at its own "shown"
    // first.
    return JsonObject()
        .Add("shown", screen->IsShown())
        .Add("available", online && online->IsAvailable())
        .Add("signedIn", online && online->Authenticated())
        .Add("panel", screen->TopPanel())
        .Add("info", screen->InfoText().value_or(""))
        .AddRaw("menuOptions", Strings(screen->ShownMenuOptions()))
        .Add("invitation", invitation && invitation->IsShown() ? invitation->Text() : "")
        .AddRaw("signIn", JsonObject()
                              .Add("shown", signIn.IsShown())
                              .Add("server", signIn.Server())
                              .Add("user", signIn.User())
                              .Add("passwordEntered", signIn.PasswordEntered())
                              .Add("createAccount", signIn.CreateAccount())
                              .Add("error", signIn.Error())
                              .Str())
        .Add("listTitle", TextOf(list ? &list->list : nullptr))
        .AddRaw("rows", list ? ListRowsJson(list->list) : "[]")
        .Str();
}

std::string AchievementsStateJson(Scene& scene) {
    Scene::Activation active(scene);
    const AchievementsUI* screen = AchievementsUI::Instance();
    if (!screen) return JsonObject().Add("shown", false).Str();
    std::string rows = "[";
    // The rows sit two levels below the scroll view, each time in the first child. Putting another
    // object ahead of either would make this read the wrong one.
    const UiObject& list = FirstChild(FirstChild(screen->panel.Require("ScrollView")));
    for (std::size_t i = 0; i < list.ChildCount(); ++i) {
        const UiObject& row = list.Child(i);
        // A row without the marker counts as locked, just like one whose marker is hidden.
        const UiObject* unlocked = row.Find("Unlocked");
        rows += (i ? "," : "") + JsonObject()
                                     .Add("name", TextAt(row, "Name"))
                                     .Add("progress", TextAt(row, "Progress"))
                                     .Add("unlocked", unlocked && unlocked->ActiveSelf())
                                     .Str();
    }
    return JsonObject()
        .Add("shown", screen->IsShown())
        .Add("info", screen->InfoText())
        .AddRaw("rows", rows + "]")
        .Str();
}

std::string LeaderboardStateJson(Scene& scene) {
    Scene::Activation active(scene);
    const LeaderboardUI* screen = LeaderboardUI::Instance();
    if (!screen) return JsonObject().Add("shown", false).Str();
    // Found by the same two steps as the achievement rows, and likewise read whether or not the
    // screen is shown.
    const UiObject& list = FirstChild(FirstChild(screen->panel.Require("ScrollView")));
    return JsonObject()
        .Add("shown", screen->IsShown())
        .Add("leaderboard", screen->LeaderboardId())
        .Add("ownRank", screen->OwnRankText())
        .AddRaw("rows", RowTextsJson(list, {"Rank", "Name", "Score"}))
        .Str();
}

std::string BluetoothLobbyStateJson(Scene& scene) {
    Scene::Activation active(scene);
    const BluetoothUI* lobby = BluetoothUI::Instance();
    if (!lobby) return JsonObject().Add("shown", false).Str();
    const UiObject* subPanel = lobby->ShownSubPanel();
    const UiObject* list = lobby->ShownList();
    const UiObject* title = subPanel && subPanel->ChildCount() > 0 ? subPanel->Child(0).Find("Title") : nullptr;
    // The paired devices are read only while the scan panel is active. At other times their title
    // is "" and their rows are [], even if the list still holds entries from an earlier scan.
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
