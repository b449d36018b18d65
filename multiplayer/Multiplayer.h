#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/MatchPorts.h"
#include "core/Ship.h"
#include "multiplayer/ConnectionProblemDialog.h"
#include "multiplayer/HostConnectionInfoPanel.h"
#include "multiplayer/MultiplayerMatch.h"
#include "multiplayer/MultiplayerMessage.h"
#include "multiplayer/MultiplayerParticipant.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/system/ApplicationInfo.h"
#include "shell/ErrorReporter.h"

namespace gsd {

class UiObject;
class UiTree;

// One multiplayer match: its technology, arrangement, this device's role and state, the own
// participant and the others. Sets the match up, runs the handshake, assigns the player slots,
// tells the peers about readiness, fleet, shots, rematches and departures, owns the three dialogs
// of the match and takes the match down again.
//
// Registered in its scene as itself, MultiplayerMatch, ConnectionProblemDialog,
// HostConnectionInfoPanel, MultiplayerPort and MultiplayerInformationSource; it also registers the
// game message dispatcher.
class Multiplayer : public Component,
                    public MultiplayerMatch,
                    public ConnectionProblemDialog,
                    public HostConnectionInfoPanel,
                    public MultiplayerPort,
                    public MultiplayerInformationSource {
public:
    static constexpr const char* PREF_MY_PARTICIPANT_NAME = "multiplayer_my_participant_name";
    static constexpr const char* PREF_APP_VERSION_IGNORE_DIALOG = "app_version_ignore_dialog";
    // Scene names: the dialogs under the first child of the scene object, and the row template.
    static constexpr const char* CONNECTION_PROBLEM_PANEL = "ConnectionProblemPanel";
    static constexpr const char* HOST_CONNECTION_INFO_PANEL = "HostConnectionInfoPanel";
    static constexpr const char* DIFFERENT_APP_VERSION_PANEL = "DifferentAppVersionPanel";
    static constexpr const char* PARTICIPANT_INFO_TEMPLATE = "MultiplayerParticipantInfo";

    // The dialogs are found under the first child of `sceneObject`, the row template in `tree`.
    Multiplayer(UiObject& sceneObject, UiTree& tree);
    ~Multiplayer() override;

    static Multiplayer* Instance() { return CurrentInstance<Multiplayer>(); }

    // --- fields
    Technology technology = Technology::Online;
    CommunicationArchitecture communicationArchitecture = CommunicationArchitecture::ClientServer;
    CommunicationRole communicationRole = CommunicationRole::None;
    State state = State::StandBy;
    UiObject& connectionProblemPanel;
    UiObject& hostConnectionInfoPanel;
    UiObject& differentAppVersionPanel;
    const UiObject& participantInfoTemplate;
    bool MyIdChecked = false;
    bool AppVersionChecked = false;

    // --- MultiplayerMatch
    Technology GetTechnology() const override { return technology; }
    CommunicationArchitecture GetCommunicationArchitecture() const override { return communicationArchitecture; }
    CommunicationRole GetCommunicationRole() const override { return communicationRole; }
    State GetState() const override { return state; }
    MultiplayerParticipant* MyParticipant() override;
    const MultiplayerParticipant* MyParticipant() const;
    const ParticipantList& Participants() const override { return mParticipants; }
    int ConnectedParticipantsCount() const override { return mConnectedParticipantsCount; }
    bool IsMyIdChecked() const override { return MyIdChecked; }

    // --- derived properties
    // The own id on the host, else the first participant's; none without either.
    std::optional<std::string> HostId() const;
    bool allParticipantsReadyToPlay() const;
    bool isConnectionProblemDialogActive() const;
    bool isHostConnectionInfoPanelActive() const;

    // The application this device runs, as the version messages describe it (a test device may
    // pretend to run another version).
    const ApplicationInfo& AppInfo() const { return mAppInfo; }
    void SetApplicationInfo(ApplicationInfo info) { mAppInfo = std::move(info); }

    // --- match lifetime
    bool StartMatchSetup();
    void StartMatch();
    void LeaveMatch() override;
    void Clear();
    void CreateMyParticipant(const std::string& id, const std::string& name);

    // --- connections
    void OnParticipantConnected(const std::string& participantId, const std::string& name);
    void OnParticipantConnected(const std::string& participantId, const std::string& name, int lastMessageId);
    void OnParticipantDisconnected(const std::string& participantId) override;
    void RemoveDisconnectedParticipantIfExists(const std::string& participantId);
    MultiplayerParticipant* GetParticipant(const std::string& participantId) override;
    bool CheckMinParticipantsCount();
    bool AreAllPlayersConnected() const;

    // --- handshake
    void SendHelloMessage(const std::string& recipientId);
    // Empty recipient: to all.
    void SendAppVersionMessage(const std::string& recipientId);
    void InformAfterNewConnect(const std::string& participantId);
    void ProcessHelloMessage(const std::string& participantId, const std::string& authorId,
                             const ReceivedMessage& message) override;
    // Host: its hello has answered every connected participant's. A text sent to all before then
    // reaches a client that has not learnt its id yet, which drops it.
    bool AreAllParticipantsGreeted() const;

    // --- names
    void SetMyParticipantName(const std::string& name);
    void InformAboutMyParticipantName();
    void SetParticipantName(const std::string& participantId, const std::string& name);

    // --- player slots
    void SetMyParticipantSelectedId(int id);
    void SetParticipantSelectedPlayer(const std::string& participantId, int selectedPlayerId);
    void ParticipantSelectedPlayerConflict(const std::string& participantId, int selectedPlayerId);

    // --- colours
    void SetMyParticipantColor(int colorIndex, bool informOthers);
    void InformAboutMyParticipantColor();
    void SetParticipantColorIndex(const std::string& participantId, int selectedPlayerId, int index);
    void ParticipantColorConflict(const std::string& participantId);
    void DisableParticipantsColors();

    // --- game
    void SendShipsPlacement(const std::vector<Ship>& ships);
    void ShotOnPosition(int row, int col) override;
    void SetMyParticipantReadyToPlay();
    void OnParticipantReady(const std::string& participantId);
    void RematchRequest();
    // MultiplayerPort: every readyToPlay back to false when a game starts.
    void ClearReadiness() override;

    // --- dialogs
    void ShowConnectionProblemDialog(const std::string& text) override;
    void HideConnectionProblemDialog() override;
    bool IsConnectionProblemDialogActive() const override { return isConnectionProblemDialogActive(); }
    void ShowHostConnectionInfoPanel() override;
    void SetHostConnectionInfoPanelParticipantConnected(const MultiplayerParticipant& participant) override;
    void HideHostConnectionInfoPanel() override;
    bool IsHostConnectionInfoPanelActive() const override { return isHostConnectionInfoPanelActive(); }
    void ShowDifferentAppVersionPanel(const std::string& name, bool isNewerVersion);
    void DifferentAppVersionNegativeButtonClicked();
    void DifferentAppVersionPositiveButtonClicked();

    // --- game variant and rules
    void ChangeGameVariant();
    void OnChangeGameVariant(int gameVariant);
    void ChangeGameRules();
    void OnGameRulesChanged();
    MessagePairs GetGameRulesData() const;
    void SetGameVariantChangeActive(bool value);

    // --- report
    std::optional<std::string> GetStatusInformation() const override;

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    Routine LeaveMatchRoutine();
    Routine ClearRoutine();
    void StartClearRoutine();
    bool RoutinePending(RoutineId id) const;
    void AssignPlayerSlots();
    void StartGameWhenAllReady();
    void ShowLobby();
    void WireButtons();
    void BlockBoardWhileDialogsShow();
    // The hello step: whether "ypi" may become the own id, and what the host sends a newcomer.
    bool AcceptOwnId(const std::string& yourId) const;
    void GreetNewcomer(const std::string& participantId, const std::string& name);

    UiObject& mSceneObject;
    ApplicationInfo mAppInfo;
    std::optional<MultiplayerParticipant> mMyParticipant;
    ParticipantList mParticipants;
    int mConnectedParticipantsCount = 0;
    RoutineId mLeaveRoutine = 0;
    RoutineId mClearRoutine = 0;
    // Host: the participants its hello answered; a repeated hello of theirs is not answered again.
    std::vector<std::string> mGreetedParticipants;
};

const char* ToString(MultiplayerMatch::Technology technology);
const char* ToString(MultiplayerMatch::CommunicationArchitecture architecture);
const char* ToString(MultiplayerMatch::CommunicationRole role);
const char* ToString(MultiplayerMatch::State state);
const char* ToString(MultiplayerParticipant::Status status);

}  // namespace gsd
