#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/online/GameServiceClient.h"
#include "platform/online/SimulatedGameServiceConfig.h"
#include "platform/online/SimulatedGameServiceRecords.h"
#include "platform/online/SimulatedGameServiceTimetable.h"
#include "platform/plugins/simulated/FaultInjector.h"

namespace gsd {

// Room messages carried by a simulated game service so far.
struct SimulatedGameServiceTraffic {
    std::uint64_t messagesSent = 0;  // one per message per recipient
    std::uint64_t messagesDelivered = 0;
};

// The requests a test can make fail, as a service that cannot answer them.
enum class SimulatedGameServiceRequest { Achievements, LoadScores, SubmitScore };

namespace detail {

// The shared state of one simulated game service: the devices (one client at a time each), their
// sessions, the rooms and the quick-match queue, over the records. Every change happens under one
// lock; what the clients hear is scheduled on the timetable and runs on its delivery thread, later
// than the call that caused it and in the order it was scheduled per device.
//
// A client is attached to its device by a token and an epoch; a call meant for an older token or
// epoch (a client destroyed, or its listener cleared) is dropped.
class SimulatedGameServiceCore {
public:
    using Clock = SimulatedGameServiceTimetable::Clock;
    using Listener = GameServiceClient::Listener;
    using Participant = GameServiceClient::Participant;
    using Invitation = GameServiceClient::Invitation;
    using Completion = GameServiceClient::Completion;

    explicit SimulatedGameServiceCore(const SimulatedGameServiceConfig& config);

    SimulatedGameServiceTimetable& Timetable() { return mTimetable; }

    // --- the service's side (tests)
    int AddDevice();
    std::string RegisterAccount(const std::string& user, const std::string& password);
    void StoreAccount(int device, const GameServiceClient::Account& account);
    void DropConnection(int device);
    void SetFailing(SimulatedGameServiceRequest request, bool failing);
    std::vector<std::string> CallLog(int device) const;
    std::optional<std::int64_t> Score(const std::string& leaderboardId, const std::string& playerId) const;
    std::vector<GameServiceClient::AchievementProgress> Achievements(const std::string& playerId) const;
    SimulatedGameServiceTraffic Traffic() const;
    std::string PlayerId(const std::string& user) const;
    // Attaches a new client to the device (the one before goes offline unheard) and returns its
    // token; 0 once the service is shut down.
    std::uint64_t Attach(int device);
    void Shutdown();

    // --- a client's calls (device, token)
    void SetListener(int device, std::uint64_t client, std::shared_ptr<Listener> listener);
    // The client goes away: offline, nobody hears of it here, and none of its calls run afterwards.
    void Detach(int device, std::uint64_t client);
    bool IsSignedIn(int device, std::uint64_t client) const;
    bool HasStoredAccount(int device) const;
    void Authenticate(int device, std::uint64_t client, bool silent);
    void SignIn(int device, std::uint64_t client, const GameServiceClient::Account& account, bool createAccount);
    void SignOut(int device, std::uint64_t client);
    std::string SignedInPlayer(int device, std::uint64_t client) const;
    void LoadFriends(int device, std::uint64_t client,
                     std::function<void(bool, std::vector<GameServiceClient::Friend>)> done);
    void AddFriend(int device, std::uint64_t client, const std::string& playerId, Completion done);
    void LoadInvitations(int device, std::uint64_t client, std::function<void(bool, std::vector<Invitation>)> done);
    void CreateQuickGame(int device, std::uint64_t client, int minOpponents, int maxOpponents, int variant);
    void CreateWithInvitees(int device, std::uint64_t client, const std::vector<std::string>& inviteeIds, int variant);
    void AcceptInvitation(int device, std::uint64_t client, const std::string& invitationId);
    void DeclineInvitation(int device, std::uint64_t client, const std::string& invitationId);
    void SendMessage(int device, std::uint64_t client, bool reliable, const std::optional<std::string>& recipientId,
                     const std::vector<std::uint8_t>& data);
    std::optional<Participant> GetSelf(int device, std::uint64_t client) const;
    std::vector<Participant> GetConnectedParticipants(int device, std::uint64_t client) const;
    std::optional<Participant> GetParticipant(int device, std::uint64_t client, const std::string& participantId) const;
    bool IsRoomConnected(int device, std::uint64_t client) const;
    void LeaveRoom(int device, std::uint64_t client);
    void IncrementAchievement(int device, std::uint64_t client, const std::string& id, int steps, Completion done);
    void ReportAchievementProgress(int device, std::uint64_t client, const std::string& id, double percent,
                                   Completion done);
    void LoadAchievements(int device, std::uint64_t client,
                          std::function<void(bool, std::vector<GameServiceClient::AchievementProgress>)> done);
    void LoadScores(int device, std::uint64_t client, const std::string& leaderboardId, int rows, bool playerCentered,
                    std::function<void(GameServiceClient::ScorePage)> done);
    void SubmitScore(int device, std::uint64_t client, const std::string& leaderboardId, std::int64_t score,
                     Completion done);

private:
    struct Member {
        std::string playerId;
        std::string name;
        int status = GameServiceClient::STATUS_JOINED;
        std::optional<int> device;  // none until an invitee joins
    };

    struct Room {
        std::string name;  // also the invitation id
        int variant = 0;
        bool quickMatch = false;
        bool connected = false;
        std::vector<Member> members;  // in player id order
    };

    struct Device {
        std::optional<GameServiceClient::Account> storedAccount;
        std::uint64_t client = 0;  // token of the attached client, 0 when none
        std::uint64_t epoch = 0;   // moves on when the listener is cleared
        std::shared_ptr<Listener> listener;
        bool listenerCleared = false;  // by setListener(nullptr): not even completions run
        std::string playerId;          // signed in as; empty when signed out
        std::optional<std::string> room;
        std::vector<std::string> calls;
        Clock::time_point lastScheduled{};  // what it hears keeps the order it was scheduled in
    };

    Device& DeviceAt(int device);
    const Device& DeviceAt(int device) const;
    // The device, when that client is attached to it and the service runs.
    Device* AttachedLocked(int device, std::uint64_t client);
    const Device* AttachedLocked(int device, std::uint64_t client) const;
    // The device for that client's call, recording the call; null for a client no longer attached.
    Device* CallLocked(int device, std::uint64_t client, std::string call);
    Room* RoomOfLocked(const Device& device);
    const Room* RoomOfLocked(const Device& device) const;

    // Runs `call` on the device's listener at `time` (or later, after what the device was told before).
    void TellLocked(int device, std::function<void(Listener&)> call, std::optional<Clock::time_point> time = {});
    // Runs `done` after the answer delay unless the client has gone or cleared its listener.
    void AnswerLocked(int device, std::function<void()> done);
    void ScheduleForDeviceLocked(int device, Clock::time_point time, std::function<void(Listener*)> run);
    Clock::time_point AnswerTimeLocked() const;

    void SignInLocked(int device, const std::string& playerId);
    // How a device leaves its room: by leaving (or signing out), by losing its connection, or by its
    // client going away (it hears nothing).
    enum class Departure { Left, Dropped, Unheard };
    // Peers hear of it after what it sent them.
    void LeaveRoomLocked(int device, Departure departure);
    void GoOfflineLocked(int device, Departure departure);
    void DissolveRoomLocked(std::string room);  // a copy of the name: the room takes its own along
    void ConnectRoomLocked(Room& room);
    Participant ParticipantOf(const Member& member) const { return {member.playerId, member.name, member.status}; }
    FaultInjector& StreamLocked(int from, int to);

    const SimulatedGameServiceConfig mConfig;
    SimulatedGameServiceTimetable mTimetable;
    mutable std::mutex mMutex;
    bool mShutDown = false;
    SimulatedGameServiceRecords mRecords;
    std::vector<Device> mDevices;
    std::map<std::string, Room> mRooms;
    std::map<std::pair<int, int>, FaultInjector> mStreams;
    std::map<SimulatedGameServiceRequest, bool> mFailing;
    std::uint64_t mMessagesSent = 0;
    std::atomic<std::uint64_t> mMessagesDelivered{0};
    std::uint64_t mNextToken = 1;
    std::uint64_t mNextRoom = 1;
};

}  // namespace detail
}  // namespace gsd
