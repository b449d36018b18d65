#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/online/SimulatedGameServiceConfig.h"
#include "platform/online/SimulatedGameServiceCore.h"
#include "platform/plugins/PluginRegistry.h"

namespace gsd {

// An in-process game service for tests and soak runs: one per run, one device per scene. Every
// callback and completion comes from the service's delivery thread (with the stepped clock, while
// AdvanceTime runs), later than the call that caused it; what one device hears keeps its order.
//
// Accounts: signIn with createAccount registers ("conflict" when the name is taken), without it
// checks the password ("not-authorized"); an account on another server fails with
// "connection-failed". A successful sign-in stores the account on that device for authenticate.
// Player ids are "<user>@<domain>", display names the user names; addFriend makes both friends.
//
// Rooms are for two. createQuickGame pairs two different players waiting with the same variant;
// createWithInvitees invites one player, who hears onInvitationReceived at once when signed in,
// else at the next sign-in (loadInvitations lists it until answered). A decline tells the inviter
// onParticipantLeft (STATUS_DECLINED), then onRoomConnected(false). Each device of a room hears
// onRoomSetupProgress as it enters and again when both are in, then onPeersConnected and
// onRoomConnected(true). Participants are listed in player id byte order on every device. Messages
// are never lost and never overtake each other; leaving tells the peer onParticipantLeft and
// onPeersDisconnected after the messages sent to it.
class SimulatedGameService {
public:
    using DeviceId = int;

    // Throws std::invalid_argument for a negative time.
    explicit SimulatedGameService(SimulatedGameServiceConfig config = {});
    // Drops every callback not run yet and joins the delivery thread; clients that outlive the
    // service do nothing.
    ~SimulatedGameService();
    SimulatedGameService(const SimulatedGameService&) = delete;
    SimulatedGameService& operator=(const SimulatedGameService&) = delete;

    // Adds a device and registers the client class in that device's registry: every client the
    // registry makes is this device's (a new one takes the device's place from the one before).
    DeviceId AddDevice(PluginRegistry& registry);

    // Registers an account and returns its player id; throws std::invalid_argument when refused.
    std::string RegisterAccount(const std::string& user, const std::string& password);
    std::string PlayerId(const std::string& user) const;
    // The account the device's client signs in with at authenticate, as if stored by an earlier run.
    void StoreAccount(DeviceId device, const GameServiceClient::Account& account);

    // The device loses its connection for good: the peers of its room hear onPeersDisconnected, the
    // device onPeersDisconnected for them, onLeftRoom and onSignedOut(true). Nothing when signed out.
    void DropConnection(DeviceId device);
    // Makes the service refuse those requests (completion false, score page not valid).
    void SetFailing(SimulatedGameServiceRequest request, bool failing);

    // What the device's clients asked the service, in order ("sendMessage bob@gsd.test", ...).
    std::vector<std::string> CallLog(DeviceId device) const;
    std::optional<std::int64_t> Score(const std::string& leaderboardId, const std::string& playerId) const;
    std::vector<GameServiceClient::AchievementProgress> Achievements(const std::string& playerId) const;
    SimulatedGameServiceTraffic Traffic() const;

    // With steppedClock: moves the service's time on by `step` and returns once every callback due
    // by then has run. Throws std::logic_error on the steady clock or from inside a callback.
    void AdvanceTime(std::chrono::microseconds step);

private:
    std::shared_ptr<detail::SimulatedGameServiceCore> mCore;
    std::thread mDeliveries;
};

}  // namespace gsd
