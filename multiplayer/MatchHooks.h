#pragma once

#include <optional>
#include <string>
#include <vector>

#include "multiplayer/MultiplayerMatch.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UiTypes.h"

// The parts around a multiplayer match that the match and its dispatcher call out to: the
// technology's own side of a transport, the lobby screens, the set-up screen, the chat, the colour
// picker, the game variant screen and the store page. Each is looked up in the running scene when
// needed; where one is absent the call is skipped.

namespace gsd {

// What a technology's bridge tells the match about this device and does when the match ends.
// A bridge registers itself with `scene.RegisterInstance<MatchTransportFor<T>>(this)`.
class MatchTransport {
public:
    virtual ~MatchTransport() = default;
    // The own participant id (device address; the game service's participant id online), empty
    // when unknown, and the device or display name.
    virtual std::string MyId() const = 0;
    virtual std::string MyName() const = 0;
    // Disconnects from the peers (online: leaves the room and clears the room client).
    virtual void LeaveMatch() = 0;
    // Online: the ids of the room's connected participants in the order the service lists them;
    // the other technologies return an empty list.
    virtual std::vector<std::string> GetParticipants() const { return {}; }
    // Whether the bridge has a plugin to talk to (pause and quit are passed on only then).
    virtual bool IsInitialized() const { return true; }
    virtual void OnPauseStatusChanged(bool /*paused*/) {}
    virtual void OnApplicationQuitHandling() {}
};

template <MultiplayerMatch::Technology T>
class MatchTransportFor : public MatchTransport {};

inline MatchTransport* FindMatchTransport(const Scene& scene, MultiplayerMatch::Technology technology) {
    using Technology = MultiplayerMatch::Technology;
    switch (technology) {
        case Technology::Online: return scene.Find<MatchTransportFor<Technology::Online>>();
        case Technology::Bluetooth: return scene.Find<MatchTransportFor<Technology::Bluetooth>>();
        case Technology::Wifi: return scene.Find<MatchTransportFor<Technology::Wifi>>();
    }
    return nullptr;
}

// The game service's room client, for the status report.
class OnlineRoomStatus {
public:
    virtual ~OnlineRoomStatus() = default;
    virtual bool IsRoomConnected() const = 0;
    // The number of connected room participants, none when the service gives no list.
    virtual std::optional<int> ConnectedParticipantsCount() const = 0;
};

// The lobby screen of one technology. The online lobby has no device list: the device-list
// operations keep their empty defaults there. A lobby registers itself with
// `scene.RegisterInstance<MatchLobbyFor<T>>(this)`.
class MatchLobby {
public:
    virtual ~MatchLobby() = default;
    virtual void Show() = 0;
    // Closes the client's waiting panel (online: the client info panel); `deferred` waits a frame.
    virtual void HideClientPanel(bool deferred) = 0;
    virtual void ClientAddConnectedDevice(const std::string& /*name*/) {}
    virtual void ClientRemoveConnectedDevice(const std::string& /*name*/) {}
    // None: the participant runs another application.
    virtual void HostSetParticipantAppVersion(const std::string& /*name*/,
                                              const std::optional<std::string>& /*version*/) {}
    virtual void HostRenameParticipant(const std::string& /*oldName*/, const std::string& /*name*/) {}
    // The host has answered a newcomer's hello; the match may start once every player is answered.
    virtual void HostParticipantGreeted() {}
    virtual void ClientRenameParticipant(const std::string& /*oldName*/, const std::string& /*name*/) {}
    virtual void SetGameVariantChangeActive(bool /*value*/) {}
    // The match's game variant changed (chosen by the host, or told by it): the variant line shows it.
    virtual void ShowGameVariant(int /*variant*/) {}
};

template <MultiplayerMatch::Technology T>
class MatchLobbyFor : public MatchLobby {};

inline MatchLobby* FindMatchLobby(const Scene& scene, MultiplayerMatch::Technology technology) {
    using Technology = MultiplayerMatch::Technology;
    switch (technology) {
        case Technology::Online: return scene.Find<MatchLobbyFor<Technology::Online>>();
        case Technology::Bluetooth: return scene.Find<MatchLobbyFor<Technology::Bluetooth>>();
        case Technology::Wifi: return scene.Find<MatchLobbyFor<Technology::Wifi>>();
    }
    return nullptr;
}

// The multiplayer ship set-up screen.
class MultiplayerGameSetupScreen {
public:
    virtual ~MultiplayerGameSetupScreen() = default;
    virtual void Show() = 0;
    // The host has started the game (received type 15).
    virtual void StartGame() = 0;
};

// The chat window of a match.
class MatchChat {
public:
    virtual ~MatchChat() = default;
    virtual void SetPanelVisibility(bool visible) = 0;
    virtual void AddMessage(const std::string& text) = 0;
    virtual void Clear() = 0;
};

// The colour picker of the participants' colours.
class MatchColorPicker {
public:
    virtual ~MatchColorPicker() = default;
    virtual bool IsShown() const = 0;
    virtual int SelectedIndex() const = 0;
    virtual void SetSelectedIndex(int index) = 0;
    virtual UiColor GetColorOnIndex(int index) const = 0;
    virtual void EnableAllRows() = 0;
    virtual void DisableRow(int row) = 0;
    // Reselects the index it was opened with and hides (the clear routine closing an open picker).
    virtual void Cancel() = 0;
};

// The game variant screen.
class GameVariantScreen {
public:
    virtual ~GameVariantScreen() = default;
    virtual void Show() = 0;
    // The name the screen gives the variant of that number; empty for a number it does not offer.
    virtual std::string GetVariantName(int variant) const = 0;
};

// Opens the game's page in the application store.
class AppStorePage {
public:
    virtual ~AppStorePage() = default;
    virtual void OpenAppStorePage() = 0;
};

}  // namespace gsd
