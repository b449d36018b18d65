/*
 * Keeps the shared screens of the local lobbies in step with the bridge and the match. Requests
 * from outside are queued as routines that touch the UI one frame later, whereas a tap on a device
 * button acts at once and leads to ConnectToDevice in the derived lobby. Player rows are found
 * again by the name they show, device buttons by the index stored as their object name. Player
 * counts come from the match and not from the rows. The constructor checks the scene's parts and
 * the templates first, so that later work can rely on them.
 */
#include "lobby/LocalLobby.h"

#include <charconv>

#include "lobby/LobbyOpening.h"

#include "core/GameController.h"
#include "multiplayer/MatchHooks.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "multiplayer/MultiplayerMessage.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"
#include "shell/PanelLookup.h"
#include "shell/ShellScreens.h"
#include "shell/Toast.h"

namespace gsd {

namespace {

// The button at position 1 of a dialog's "Buttons": the one the lobby shows, hides or dims.
UiObject& SecondButton(UiObject& subPanel) {
    UiObject& buttons = FirstChild(subPanel).Require("Buttons");
    if (buttons.ChildCount() < 2) throw UiMissingObject(buttons.Describe() + " has no button at position 1");
    // Called for its check alone: it makes a missing button component show up here and not at the
    // first use.
    buttons.Child(1).Require<UiButton>();
    return buttons.Child(1);
}

const UiObject& RequireBelow(const UiObject& object, const char* path) {
    const UiObject* found = object.Find(path);
    if (!found) throw UiMissingObject(object.Describe() + " has no \"" + path + "\"");
    return *found;
}

// The whole text must be a number: "3" gives 3, while "3a" and an empty text give none. A minus
// sign is accepted, so the range is left to whoever looks up the index.
std::optional<int> ParseIndex(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

}  // namespace

// With FOUND_DEVICES_TITLE and 2 this gives "<b>Found devices</b> <size=38>(2)</size>".
std::string LocalLobby::ListTitle(const char* label, int count) { return label + std::to_string(count) + TITLE_END; }

LocalLobby::LocalLobby(UiObject& lobbyPanel, const UiTree& tree, Layout layout, FailedDevice failedDevice)
    : panel(lobbyPanel),
      buttonTemplate(tree.RequireTemplate(BUTTON_TEMPLATE)),
      deviceTemplate(tree.RequireTemplate(DEVICE_TEMPLATE)),
      textTemplate(tree.RequireTemplate(TEXT_TEMPLATE)),
      mLayout(layout),
      mFailedDevice(failedDevice) {
    // Everything the model writes into must be there before the first frame.
    for (UiObject* text : {&layout.scanTitle, &layout.foundDevices, &layout.hostDevices, &layout.hostGameVariantText,
                           &layout.clientDevices, &layout.clientGameVariantText})
        text->Require<UiText>();
    // The results are dropped; the calls are here to throw when a panel lacks its second button.
    SecondButton(layout.scanPanel);
    SecondButton(layout.hostPanel);
    // Child 0 shows the device name and child 1 is the busy indicator; AddDeviceButton and the tap
    // handler reach both by position.
    if (buttonTemplate.ChildCount() < 2)
        throw UiMissingObject(buttonTemplate.Describe() + " needs a text and a busy indicator");
    buttonTemplate.Require<UiButton>();
    buttonTemplate.Child(0).Require<UiText>();
    for (const char* child : {"Name", "AppVersion"}) RequireBelow(deviceTemplate, child).Require<UiText>();
    RequireBelow(deviceTemplate, "Image").Require<UiImage>();
    textTemplate.Require<UiText>();
}

// Tests the panels in the same order as ShownList and WalkBack, so the three agree even if more
// than one panel is active.
UiObject* LocalLobby::ShownSubPanel() const {
    if (isScanPanelActive()) return &mLayout.scanPanel;
    if (isHostPanelActive()) return &mLayout.hostPanel;
    if (isClientPanelActive()) return &mLayout.clientPanel;
    return nullptr;
}

UiObject* LocalLobby::ShownList() const {
    if (isScanPanelActive()) return &mLayout.foundDevices;
    if (isHostPanelActive()) return &mLayout.hostDevices;
    if (isClientPanelActive()) return &mLayout.clientDevices;
    return nullptr;
}

void LocalLobby::Defer(std::function<void()> work) { StartRoutine(DeferredRoutine(std::move(work))); }

// The work is taken by value so that it lives in the coroutine's frame; a reference would dangle
// once the caller has returned.
Routine LocalLobby::DeferredRoutine(std::function<void()> work) {
    co_await NextFrame{};
    work();
}

void LocalLobby::SetPanelActive(UiObject& subPanel, bool active, bool deferred) {
    if (!deferred) {
        subPanel.SetActive(active);
        return;
    }
    // Holds a UiRef and not the reference, because the panel may be destroyed during the frame in
    // between; then nothing happens.
    Defer([ref = subPanel.Ref(), active] {
        if (UiObject* object = ref.Get()) object->SetActive(active);
    });
}

void LocalLobby::PrepareShow(const char* script, MultiplayerMatch::Technology technology) {
    PrepareLobbyShow(GetScene(), script, technology);
}

// --- lists and panels

void LocalLobby::InitHostList() {
    RemoveRows(mLayout.hostDevices);
    mLayout.hostDevices.Require<UiText>().SetText(ListTitle(CONNECTED_PLAYERS_TITLE, 0));
    // Nobody is connected to a fresh list, so the start button stays hidden until
    // HostAddConnectedDevice shows it.
    SetStartButtonShown(false);
    SetHostGameVariantLine();
}

void LocalLobby::InitClientPanel() {
    RemoveRows(mLayout.clientDevices);
    mLayout.clientDevices.Require<UiText>().SetText(ListTitle(CONNECTED_PLAYERS_TITLE, 0));
    // A fixed starting line; ShowGameVariant overwrites it when a variant is announced.
    mLayout.clientGameVariantText.Require<UiText>().SetText(CLIENT_GAME_VARIANT);
}

void LocalLobby::InitFoundList() {
    mLayout.foundDevices.Require<UiText>().SetText(ListTitle(FOUND_DEVICES_TITLE, 0));
    RemoveRows(mLayout.foundDevices);
}

void LocalLobby::SetHostGameVariantLine() {
    const auto* game = GetScene().Find<GameController>();
    // Without a game controller the line falls back to variant 0.
    mLayout.hostGameVariantText.Require<UiText>().SetText(GameVariantLine(game ? game->GameVariant() : 0));
}

std::string LocalLobby::GameVariantLine(int variant) {
    const auto* screen = CurrentInstance<GameVariantScreen>();
    return "Game variant: <b>" + (screen ? screen->GetVariantName(variant) : std::string()) + "</b>";
}

void LocalLobby::RemoveRows(UiObject& list) {
    // Goes from the last row to the first, so the indices still to be visited hold even if a
    // destroyed row leaves the list at once.
    for (std::size_t i = list.ChildCount(); i > 0; --i) {
        UiObject& row = list.Child(i - 1);
        row.SetActive(false);
        row.Destroy();
    }
}

// With textChild the text is looked up below the row, as in the host's list; with null the row
// itself carries it, as in the client's. Rows without a text are skipped, and of two players with
// the same name the first row is taken.
UiObject* LocalLobby::FirstRow(UiObject& list, const std::string& name, const char* textChild) {
    for (std::size_t i = 0; i < list.ChildCount(); ++i) {
        UiObject& row = list.Child(i);
        UiObject* label = textChild ? row.Find(textChild) : &row;
        const UiText* text = label ? label->Get<UiText>() : nullptr;
        if (text && text->Text() == name) return &row;
    }
    return nullptr;
}

void LocalLobby::SetStartButtonShown(bool shown) { SecondButton(mLayout.hostPanel).SetActive(shown); }

// Prefers the version the match was set up with, so that comparisons with peers use the same
// source; without a match the application's own is used.
std::string LocalLobby::OwnAppVersion() {
    const auto* match = CurrentInstance<Multiplayer>();
    return match ? match->AppInfo().version : ApplicationInfo::Current().version;
}

// Gives 0 when there is no match, which also makes HostRemoveConnectedDevice hide the start
// button.
int LocalLobby::ConnectedParticipantsCount() {
    const auto* match = CurrentInstance<MultiplayerMatch>();
    return match ? match->ConnectedParticipantsCount() : 0;
}

void LocalLobby::RetitleHostList() {
    mLayout.hostDevices.Require<UiText>().SetText(ListTitle(CONNECTED_PLAYERS_TITLE, ConnectedParticipantsCount()));
}

// The client's list counts this device too.
void LocalLobby::RetitleClientList() {
    mLayout.clientDevices.Require<UiText>().SetText(
        ListTitle(CONNECTED_PLAYERS_TITLE, ConnectedParticipantsCount() + 1));
}

void LocalLobby::SendGoodbye() {
    // Without a communication object there is no one to tell, and the call does nothing.
    if (auto* communication = CurrentInstance<MultiplayerCommunication>())
        communication->SendMessageToAll(MultiplayerMessage::TYPE_BYE_MESSAGE);
}

// --- deferred operations

void LocalLobby::SetDiscoveryTitle(const std::string& text) {
    // Copies the text, since the caller's string may be gone a frame later. The other deferred
    // operations copy their names and versions for the same reason.
    Defer([this, text] { mLayout.scanTitle.Require<UiText>().SetText(text); });
}

void LocalLobby::EnableScanButton() {
    Defer([this] {
        // The button is only dimmed, not hidden, and the spinner is switched the opposite way in
        // the same step so that the two never disagree.
        SecondButton(mLayout.scanPanel).Require<UiButton>().SetInteractable(true);
        mLayout.scanSpinner.SetActive(false);
    });
}

void LocalLobby::DisableScanButton() {
    Defer([this] {
        SecondButton(mLayout.scanPanel).Require<UiButton>().SetInteractable(false);
        mLayout.scanSpinner.SetActive(true);
    });
}

void LocalLobby::AddFoundDevice(const std::string& name, int index) {
    Defer([this, name, index] {
        AddDeviceButton(mLayout.foundDevices, name, index);
        // The count is read when the work runs, not when the device was reported, so it reflects
        // what the derived lobby knows by then.
        mLayout.foundDevices.Require<UiText>().SetText(ListTitle(FOUND_DEVICES_TITLE, FoundDevicesCount()));
    });
}

UiObject& LocalLobby::AddDeviceButton(UiObject& list, const std::string& name, int index) {
    UiObject& button = Clone(buttonTemplate, list);
    // The object name carries the index: a device at place 2 is named "2", and
    // OnDeviceButtonClicked parses it back. Renaming these buttons would break the lookup.
    button.SetName(std::to_string(index));
    button.Child(0).Require<UiText>().SetText(name);
    button.Child(1).SetActive(false);
    // The listener keeps a weak handle to the button, so a click that arrives after its removal is
    // ignored.
    button.Require<UiButton>().OnClick().AddListener([this, ref = button.Ref()] {
        if (UiObject* tapped = ref.Get()) OnDeviceButtonClicked(*tapped);
    });
    return button;
}

void LocalLobby::OnDeviceButtonClicked(UiObject& button) {
    const std::optional<int> index = ParseIndex(button.Name());
    // The button's parent tells the derived lobby which of its lists the index belongs to, as the
    // same index can occur in more than one.
    const std::optional<std::string> address = index ? DeviceAddress(*button.Parent(), *index) : std::nullopt;
    if (!address) {
        ShowToast("Device not available", Toast::DURATION_SHORT, true);
        // A button that no longer leads to a device is removed, so it cannot be tapped again.
        button.Destroy();
        return;
    }
    ConnectToDevice(*address);
    UiObject& busy = button.Child(1);
    // Remembers the indicator, not the button. It is set after ConnectToDevice, yet a failure
    // reported during that call still finds it, because OnDeviceConnectFailed waits a frame.
    mLastDeviceButtonClicked = busy.Ref();
    busy.SetActive(true);
}

bool LocalLobby::HideTappedDeviceIndicator() {
    // The handle is also empty when the list was rebuilt and the button destroyed since the tap.
    UiObject* busy = mLastDeviceButtonClicked.Get();
    if (!busy) return false;
    busy->SetActive(false);
    return true;
}

void LocalLobby::OnDeviceConnectFailed() {
    Defer([this] {
        // A failure with no remembered tap is dropped without a toast. After Forgotten, a second
        // report for the same tap is therefore silent; after Remembered it shows the toast again
        // while the button exists.
        if (!HideTappedDeviceIndicator()) return;
        if (mFailedDevice == FailedDevice::Forgotten) ForgetTappedDevice();
        ShowToast("Can't connect to the device", Toast::DURATION_SHORT);
    });
}

void LocalLobby::HideScanPanel(bool deferred) { SetPanelActive(mLayout.scanPanel, false, deferred); }

void LocalLobby::ShowClientPanel() {
    Defer([this] {
        // The list is emptied before the panel appears, so rows of an earlier match are not seen.
        InitClientPanel();
        mLayout.clientPanel.SetActive(true);
    });
}

void LocalLobby::HostAddConnectedDevice(const std::string& name) {
    Defer([this, name] {
        SetStartButtonShown(true);
        // Cloned straight under the list, so every call adds a row, even for a name already there.
        Clone(deviceTemplate, mLayout.hostDevices).Require("Name").Require<UiText>().SetText(name);
        RetitleHostList();
    });
}

void LocalLobby::HostRemoveConnectedDevice(const std::string& name) {
    Defer([this, name] {
        if (UiObject* row = FirstRow(mLayout.hostDevices, name, "Name")) row->Destroy();
        // Asks the match, not the list: the button goes only when no participant is left, whether
        // or not a row was found for this name.
        if (ConnectedParticipantsCount() == 0) SetStartButtonShown(false);
        RetitleHostList();
    });
}

void LocalLobby::HostRenameParticipant(const std::string& oldName, const std::string& name) {
    Defer([this, oldName, name] {
        // A rename for a name not in the list is ignored. The number of players is unchanged, so
        // the title stays as it is.
        if (UiObject* row = FirstRow(mLayout.hostDevices, oldName, "Name"))
            row->Require("Name").Require<UiText>().SetText(name);
    });
}

void LocalLobby::HostSetParticipantAppVersion(const std::string& name, const std::optional<std::string>& version) {
    Defer([this, name, version] {
        // The name is looked up a frame later; as deferred work keeps its order, a row added just
        // before this call is already there.
        UiObject* row = FirstRow(mLayout.hostDevices, name, "Name");
        if (!row) return;
        UiObject& appVersion = row->Require("AppVersion");
        UiObject& image = row->Require("Image");
        // Both marks are hidden for a participant that has no version to compare.
        if (!version || version->empty()) {
            appVersion.SetActive(false);
            image.SetActive(false);
        } else if (*version == OwnAppVersion()) {
            // The same version needs no text, only the check mark.
            appVersion.SetActive(false);
            image.SetActive(true);
            image.Require<UiImage>().SetTexture(checkCircleSprite);
        } else {
            // The picture stands for a version not yet known or the same one; neither holds.
            appVersion.Require<UiText>().SetText("v" + *version);
            image.SetActive(false);
        }
    });
}

void LocalLobby::ClientAddConnectedDevice(const std::string& name) {
    Defer([this, name] {
        // The client's row is itself the text, unlike the host's row with its "Name" child; this
        // is why the lookups below pass null.
        Clone(textTemplate, mLayout.clientDevices).Require<UiText>().SetText(name);
        RetitleClientList();
    });
}

void LocalLobby::ClientRemoveConnectedDevice(const std::string& name) {
    Defer([this, name] {
        if (UiObject* row = FirstRow(mLayout.clientDevices, name, nullptr)) row->Destroy();
        RetitleClientList();
    });
}

void LocalLobby::ClientRenameParticipant(const std::string& oldName, const std::string& name) {
    Defer([this, oldName, name] {
        if (UiObject* row = FirstRow(mLayout.clientDevices, oldName, nullptr)) row->Require<UiText>().SetText(name);
    });
}

// Only one of the two lines is on screen: the host's panel or the client's.
void LocalLobby::ShowGameVariant(int variant) {
    Defer([this, variant] {
        // The name is resolved once and written to both panels, so whichever is opened later
        // already shows the right variant.
        const std::string line = GameVariantLine(variant);
        mLayout.hostGameVariantText.Require<UiText>().SetText(line);
        mLayout.clientGameVariantText.Require<UiText>().SetText(line);
    });
}

void LocalLobby::WalkBack() {
    if (isScanPanelActive()) {
        CancelScan();
    } else if (isHostPanelActive()) {
        CancelHost();
    } else if (isClientPanelActive()) {
        CancelClient();
    } else {
        // No sub-panel is open, so the lobby itself is being left: the transport is let go before
        // the main menu comes up.
        ClearTransport();
        if (auto* menu = CurrentInstance<MainMenuScreen>()) menu->Show();
    }
}

}  // namespace gsd
