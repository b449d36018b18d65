// The three dialogs of a match and the multiplayer part of every error report.

#include "core/GameController.h"
#include "multiplayer/MatchHooks.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerCommunication.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "shell/Prefs.h"

namespace gsd {

namespace {

// Shows, hides and answers the dialogs, and turns the state of the match into lines of text.
// WireButtons connects the buttons to LeaveMatch or to the two DifferentAppVersion handlers.
// Showing or hiding the connection or host panel ends in BlockBoardWhileDialogsShow, which works
// out the input lock from both panels; the version panel leaves that lock alone. OK_LABEL is more
// than a caption: it tells the handler of the positive button which variant of the version panel
// is up.
constexpr const char* OK_LABEL = "OK";

// Texts, buttons and rows are looked up from the first child of a dialog, so an object placed
// before it would break the paths below.
UiObject& Content(UiObject& dialog) { return dialog.Child(0); }

std::string Bool(bool value) { return value ? "True" : "False"; }

}  // namespace

// The listeners capture this, so the buttons must not fire once this object is gone. The first two
// leave the match and do not hide their panel themselves.
void Multiplayer::WireButtons() {
    Content(connectionProblemPanel).Require("Buttons/NegativeButton").Require<UiButton>().OnClick().AddListener([this] {
        LeaveMatch();
    });
    Content(hostConnectionInfoPanel).Require("Buttons/NegativeButton").Require<UiButton>().OnClick().AddListener([this] {
        LeaveMatch();
    });
    UiObject& buttons = Content(differentAppVersionPanel).Require("Buttons");
    buttons.Require("NegativeButton").Require<UiButton>().OnClick().AddListener([this] {
        DifferentAppVersionNegativeButtonClicked();
    });
    buttons.Require("PositiveButton").Require<UiButton>().OnClick().AddListener([this] {
        DifferentAppVersionPositiveButtonClicked();
    });
}

bool Multiplayer::isConnectionProblemDialogActive() const { return connectionProblemPanel.ActiveSelf(); }

bool Multiplayer::isHostConnectionInfoPanelActive() const { return hostConnectionInfoPanel.ActiveSelf(); }

// The board ignores input while either of the two dialogs is up, whichever opened or closed last.
void Multiplayer::BlockBoardWhileDialogsShow() {
    // Closing one panel while the other is still up gives false || true, so input stays ignored.
    // Without a GameController in the scene there is nothing to lock.
    if (auto* game = GetScene().Find<GameController>())
        game->SetIgnoreInput(isConnectionProblemDialogActive() || isHostConnectionInfoPanelActive());
}

void Multiplayer::ShowConnectionProblemDialog(const std::string& text) {
    Content(connectionProblemPanel).Require("Text").Require<UiText>().SetText(text);
    connectionProblemPanel.SetActive(true);
    // Has to follow SetActive, because the lock is read from the active state of the panels.
    BlockBoardWhileDialogsShow();
}

void Multiplayer::HideConnectionProblemDialog() {
    connectionProblemPanel.SetActive(false);
    BlockBoardWhileDialogsShow();
}

void Multiplayer::ShowHostConnectionInfoPanel() {
    // Rows of an earlier showing go first, or their names would be listed again. The loop relies
    // on each Destroy lowering ChildCount at once.
    UiObject& rows = Content(hostConnectionInfoPanel).Require("Participants");
    while (rows.ChildCount() > 0) rows.Child(0).Destroy();
    for (const MultiplayerParticipant& participant : mParticipants)
        Clone(participantInfoTemplate, rows).Require<UiText>().SetText(participant.name);
    hostConnectionInfoPanel.SetActive(true);
    BlockBoardWhileDialogsShow();
}

// A row keeps no id, so it is found by comparing its text with the name. That name must still be
// the one ShowHostConnectionInfoPanel wrote; without a match nothing changes.
void Multiplayer::SetHostConnectionInfoPanelParticipantConnected(const MultiplayerParticipant& participant) {
    UiObject& rows = Content(hostConnectionInfoPanel).Require("Participants");
    for (std::size_t i = 0; i < rows.ChildCount(); ++i) {
        UiObject& row = rows.Child(i);
        const UiText* text = row.Get<UiText>();
        if (!text || text->Text() != participant.name) continue;
        row.Require("Spinner").SetActive(false);
        row.Require("Image").SetActive(true);
        return;
    }
}

void Multiplayer::HideHostConnectionInfoPanel() {
    hostConnectionInfoPanel.SetActive(false);
    BlockBoardWhileDialogsShow();
}

void Multiplayer::ShowDifferentAppVersionPanel(const std::string& name, bool isNewerVersion) {
    // While the flag is set the panel does not open again: if a second participant's version
    // differs too, the call returns here and the first text stays.
    if (AppVersionChecked) return;
    AppVersionChecked = true;
    UiObject& content = Content(differentAppVersionPanel);
    UiText& text = content.Require("Text").Require<UiText>();
    UiText& positiveLabel = content.Require("Buttons/PositiveButton").Child(0).Require<UiText>();
    UiObject& negativeButton = content.Require("Buttons/NegativeButton");
    UiObject& toggle = content.Require("Toggle");
    // The flag speaks of the other side. True means this device is behind, so it may update or
    // decline; false means the named player is behind, and the user here can only acknowledge it.
    if (isNewerVersion) {
        text.SetText(
            "You are using older version of the game, which can cause communication problems. Please be aware that "
            "because of this, the game may not work properly. We highly recommend to update the game.");
        positiveLabel.SetText("Update");
        negativeButton.SetActive(true);
        toggle.SetActive(false);
    } else {
        text.SetText("Player <b>" + name +
                     "</b> is using older version of the game, which can cause communication problems. Please be "
                     "aware that because of this, the game may not work properly.");
        positiveLabel.SetText(OK_LABEL);
        negativeButton.SetActive(false);
        // The toggle is shown only in this variant, which matches the handler: it reads the toggle
        // only behind the OK caption.
        toggle.SetActive(true);
    }
    differentAppVersionPanel.SetActive(true);
}

void Multiplayer::DifferentAppVersionNegativeButtonClicked() { differentAppVersionPanel.SetActive(false); }

void Multiplayer::DifferentAppVersionPositiveButtonClicked() {
    differentAppVersionPanel.SetActive(false);
    UiObject& content = Content(differentAppVersionPanel);
    // "Update" opens the store page, if the scene has one, and returns; "OK" goes on to the
    // toggle. Both the writing and this test must use OK_LABEL, or acknowledging would open the
    // store.
    if (content.Require("Buttons/PositiveButton").Child(0).Require<UiText>().Text() != OK_LABEL) {
        if (auto* store = GetScene().Find<AppStorePage>()) store->OpenAppStorePage();
        return;
    }
    // Only a ticked toggle writes the preference; an unticked one leaves the stored value as it
    // was.
    if (content.Require("Toggle").Require<UiToggle>().IsOn()) Prefs::Save(PREF_APP_VERSION_IGNORE_DIALOG, true);
}

// Gathers the lines in order and joins them at the end. Outside a multiplayer game the result is
// nullopt rather than an empty text, so a caller can tell the two apart.
std::optional<std::string> Multiplayer::GetStatusInformation() const {
    const GameController* game = GetScene().Find<GameController>();
    if (!game || game->gameType != GameController::GameType::Multiplayer) return std::nullopt;
    std::vector<std::string> lines = {
        std::string("technology: ") + ToString(technology),
        std::string("communicationArchitecture: ") + ToString(communicationArchitecture),
        std::string("communicationRole: ") + ToString(communicationRole),
        std::string("multiplayerState: ") + ToString(state),
    };
    // An online match gets these lines even before its room is connected, and a connected room
    // gets them whatever the technology is.
    if (const auto* room = GetScene().Find<OnlineRoomStatus>();
        room && (room->IsRoomConnected() || technology == Technology::Online)) {
        lines.push_back("---PlayGames---");
        lines.push_back("isRoomConnected: " + Bool(room->IsRoomConnected()));
        if (const std::optional<int> count = room->ConnectedParticipantsCount())
            lines.push_back("participantsCount: " + std::to_string(*count));
    }
    // In StandBy the report ends with the lines above; dialogs, participants and communication are
    // described only in the other states.
    if (state != State::StandBy) {
        lines.insert(lines.end(), {"---", "connectionProblemDialogActive: " + Bool(isConnectionProblemDialogActive()),
                                   "hostConnectionInfoDialogActive: " + Bool(isHostConnectionInfoPanelActive()),
                                   "connectedParticipantsCount: " + std::to_string(mConnectedParticipantsCount),
                                   "myIdChecked: " + Bool(MyIdChecked), "appVersionChecked: " + Bool(AppVersionChecked),
                                   ""});
        // Shared by the own participant and the others, so both blocks list the same fields in the
        // same order.
        const auto describe = [&lines](const MultiplayerParticipant& p) {
            lines.insert(lines.end(), {"id: " + p.id, "name: " + p.name, std::string("status: ") + ToString(p.status),
                                       "selectedPlayerId: " + std::to_string(p.selectedPlayerId),
                                       "colorIndex: " + std::to_string(p.colorIndex),
                                       "readyToPlay: " + Bool(p.readyToPlay)});
        };
        if (mMyParticipant) {
            lines.push_back("MyParticipant:");
            describe(*mMyParticipant);
        } else {
            lines.push_back("MyParticipant: null");
        }
        for (std::size_t i = 0; i < mParticipants.size(); ++i) {
            lines.insert(lines.end(), {"---", "Participant" + std::to_string(i) + ":"});
            describe(mParticipants[i]);
            // Added outside describe, so it appears for the other participants but not in the own
            // block.
            lines.push_back("lastMessageId: " + std::to_string(mParticipants[i].lastMessageId));
        }
        lines.insert(lines.end(), {"", "--- Communication ---"});
        if (const auto* communication = GetScene().Find<MultiplayerCommunication>())
            lines.push_back(communication->GetStatusInformation());
    }
    std::string status;
    // The line break goes before each line but the first: "a" and "b" give "a\nb" with none at the
    // end, and the empty entries above become blank lines.
    for (std::size_t i = 0; i < lines.size(); ++i) status += (i ? "\n" : "") + lines[i];
    return status;
}

}  // namespace gsd
