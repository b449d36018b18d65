/*
 * Plays an online game service in memory: sign-in, friends, invitations, two-player rooms,
 * messages and scores. A client's call takes mMutex, finds its device by token, changes the state
 * and queues what is to be heard through TellLocked or AnswerLocked. Both end in
 * ScheduleForDeviceLocked, whose queued step checks again, when its time comes, that the client
 * still listens. Room messages take the same road with an arrival time drawn per sender and
 * recipient. Methods ending in Locked expect mMutex to be held; it is not recursive, so listeners
 * and completions run without it and may call back in.
 */
#include "platform/online/SimulatedGameServiceCore.h"

#include <algorithm>
#include <stdexcept>

namespace gsd::detail {

namespace {

using Account = GameServiceClient::Account;
using ScorePage = GameServiceClient::ScorePage;
using AchievementProgress = GameServiceClient::AchievementProgress;

constexpr float PROGRESS_ENTERED = 20.0f;     // the room exists, waiting for the other player
constexpr float PROGRESS_CONNECTING = 60.0f;  // both are in, connecting

}  // namespace

SimulatedGameServiceCore::SimulatedGameServiceCore(const SimulatedGameServiceConfig& config)
    : mConfig(config), mTimetable(config.steppedClock), mRecords(config.domain) {}

// ---- the service's side -----------------------------------------------------------------------

int SimulatedGameServiceCore::AddDevice() {
    // Device numbers are indexes into mDevices, and since no device is removed a number stays
    // valid. Growing the vector can move its elements, so a Device reference must not outlive the
    // lock it was taken under.
    std::lock_guard lock(mMutex);
    mDevices.emplace_back();
    return static_cast<int>(mDevices.size()) - 1;
}

SimulatedGameServiceCore::Device& SimulatedGameServiceCore::DeviceAt(int device) {
    return const_cast<Device&>(std::as_const(*this).DeviceAt(device));
}

// Throws for an unknown number, where AttachedLocked returns null instead. The caller must hold
// mMutex here too, although the name does not say so.
const SimulatedGameServiceCore::Device& SimulatedGameServiceCore::DeviceAt(int device) const {
    if (device < 0 || device >= static_cast<int>(mDevices.size()))
        throw std::invalid_argument("simulated game service: no device " + std::to_string(device));
    return mDevices[static_cast<std::size_t>(device)];
}

std::string SimulatedGameServiceCore::RegisterAccount(const std::string& user, const std::string& password) {
    std::lock_guard lock(mMutex);
    // Register answers with the reason for a refusal; an empty string means the account was made.
    const std::string refused = mRecords.Register(user, password);
    if (!refused.empty()) throw std::invalid_argument("simulated game service: account '" + user + "': " + refused);
    return mRecords.PlayerId(user);
}

// Nothing is checked here. A wrong server or password shows up when Authenticate uses the account.
void SimulatedGameServiceCore::StoreAccount(int device, const Account& account) {
    std::lock_guard lock(mMutex);
    DeviceAt(device).storedAccount = account;
}

void SimulatedGameServiceCore::DropConnection(int device) {
    std::lock_guard lock(mMutex);
    // mShutDown is tested first, so after a shutdown even an unknown device number returns quietly
    // instead of throwing.
    if (mShutDown || DeviceAt(device).playerId.empty()) return;
    // Leaving comes before the sign-out event, so the device hears of lost peers and of its room
    // first and of onSignedOut(true) last. The stored account stays, and Authenticate can sign in
    // again.
    GoOfflineLocked(device, Departure::Dropped);
    TellLocked(device, [](Listener& l) { l.onSignedOut(true); });
}

// The flag is read when a request is made, not when its answer is due: an answer already queued
// keeps its result.
void SimulatedGameServiceCore::SetFailing(SimulatedGameServiceRequest request, bool failing) {
    std::lock_guard lock(mMutex);
    mFailing[request] = failing;
}

std::vector<std::string> SimulatedGameServiceCore::CallLog(int device) const {
    std::lock_guard lock(mMutex);
    return DeviceAt(device).calls;
}

std::optional<std::int64_t> SimulatedGameServiceCore::Score(const std::string& leaderboardId,
                                                            const std::string& playerId) const {
    std::lock_guard lock(mMutex);
    return mRecords.Score(leaderboardId, playerId);
}

std::vector<AchievementProgress> SimulatedGameServiceCore::Achievements(const std::string& playerId) const {
    std::lock_guard lock(mMutex);
    return mRecords.Achievements(playerId);
}

SimulatedGameServiceTraffic SimulatedGameServiceCore::Traffic() const {
    std::lock_guard lock(mMutex);
    // The delivered count is atomic because deliveries raise it without the lock. It can lag
    // behind the sent count for good, as messages to a client that has gone, or that has no
    // listener, are not counted as delivered.
    return {mMessagesSent, mMessagesDelivered.load()};
}

std::string SimulatedGameServiceCore::PlayerId(const std::string& user) const {
    std::lock_guard lock(mMutex);
    return mRecords.PlayerId(user);
}

std::uint64_t SimulatedGameServiceCore::Attach(int device) {
    // Declared before the lock, so it is destroyed after the lock is released: the listener's
    // destructor may run code that calls back into this class.
    std::shared_ptr<Listener> released;
    std::lock_guard lock(mMutex);
    if (mShutDown) return 0;
    Device& d = DeviceAt(device);
    if (d.client != 0) {
        // The old client's session ends as if it had gone away: peers in a connected room hear of
        // it, the old listener does not.
        GoOfflineLocked(device, Departure::Unheard);
        released = std::move(d.listener);
    }
    // Tokens are not reused, so whatever is still queued for the previous client fails the token
    // check on delivery. Numbering starts at 1, which leaves 0 free to mean no client.
    d.client = mNextToken++;
    ++d.epoch;
    d.listenerCleared = false;
    return d.client;
}

// Takes the listeners and tokens away under the lock, then stops the timetable without it, because
// a delivery under way may itself be waiting for mMutex. The listeners are released at the very
// end, after the timetable has been shut down.
void SimulatedGameServiceCore::Shutdown() {
    std::vector<std::shared_ptr<Listener>> released;
    {
        std::lock_guard lock(mMutex);
        mShutDown = true;
        for (Device& d : mDevices) {
            if (d.listener) released.push_back(std::move(d.listener));
            d.client = 0;
        }
    }
    mTimetable.Shutdown();
}

// ---- scheduling -------------------------------------------------------------------------------

SimulatedGameServiceCore::Clock::time_point SimulatedGameServiceCore::AnswerTimeLocked() const {
    return mTimetable.Now() + std::chrono::milliseconds(mConfig.callbackDelayMs);
}

// Queues `run` for the client attached now; with no client, or after shutdown, it is dropped at
// once. `run` receives the listener that is set at delivery time, which may be null or a different
// one from when the call was queued.
void SimulatedGameServiceCore::ScheduleForDeviceLocked(int device, Clock::time_point time,
                                                       std::function<void(Listener*)> run) {
    Device& d = mDevices[static_cast<std::size_t>(device)];
    if (mShutDown || d.client == 0) return;
    // A device's times do not go backwards. If a message is due at 150 ms and an answer would be
    // due at 102 ms, the answer is moved to 150 ms, so one slow message also holds back what is
    // queued after it.
    time = std::max(time, d.lastScheduled);
    d.lastScheduled = time;
    const std::uint64_t client = d.client;
    const std::uint64_t epoch = d.epoch;
    // Token and epoch are copied now and compared on delivery. Comparing the device number alone
    // would let a new client on the same device receive what was meant for the old one.
    mTimetable.ScheduleAt(time, client, [this, device, client, epoch, run = std::move(run)] {
        std::shared_ptr<Listener> listener;
        {
            std::lock_guard lock(mMutex);
            const Device& target = mDevices[static_cast<std::size_t>(device)];
            // listenerCleared is needed besides the epoch: something queued after the clearing
            // carries the new epoch and would pass that test.
            if (mShutDown || target.client != client || target.epoch != epoch || target.listenerCleared) return;
            // The copied pointer keeps the listener alive while it runs, even if SetListener or
            // Detach lets go of it meanwhile.
            listener = target.listener;
        }
        // Runs without mMutex, since a listener that answers an event with another call would
        // otherwise deadlock.
        run(listener.get());
    });
}

// For events: without a listener at delivery time the call is lost. Without a `time` it is due
// after the usual answer delay.
void SimulatedGameServiceCore::TellLocked(int device, std::function<void(Listener&)> call,
                                          std::optional<Clock::time_point> time) {
    ScheduleForDeviceLocked(device, time.value_or(AnswerTimeLocked()), [call = std::move(call)](Listener* listener) {
        if (listener) call(*listener);
    });
}

// For completions: `done` runs even when no listener was set, unlike an event. It still fails to
// run once the client is gone or has cleared its listener with null.
void SimulatedGameServiceCore::AnswerLocked(int device, std::function<void()> done) {
    ScheduleForDeviceLocked(device, AnswerTimeLocked(), [done = std::move(done)](Listener*) { done(); });
}

// Finds or creates the delay stream for one direction, so A to B and B to A draw separately. A
// stream outlives rooms and sessions and goes on drawing where it stopped. With a mean of 50 ms
// and a jitter of 10 ms its delays lie between 40 and 60 ms.
FaultInjector& SimulatedGameServiceCore::StreamLocked(int from, int to) {
    const LinkFaults delays{mConfig.seed, 0.0, 0.0, mConfig.meanMessageDelayMs, mConfig.messageJitterMs, true};
    // try_emplace builds the stream just for a new pair; replacing an existing one would restart
    // its draws and forget its last arrival.
    return mStreams.try_emplace({from, to}, delays, LinkStreamSeed(mConfig.seed, from, to, 0)).first->second;
}

// ---- a client's calls -------------------------------------------------------------------------

SimulatedGameServiceCore::Device* SimulatedGameServiceCore::AttachedLocked(int device, std::uint64_t client) {
    return const_cast<Device*>(std::as_const(*this).AttachedLocked(device, client));
}

const SimulatedGameServiceCore::Device* SimulatedGameServiceCore::AttachedLocked(int device,
                                                                                 std::uint64_t client) const {
    // Token 0 has to be refused explicitly, because a device without a client also holds 0 and
    // would match.
    if (mShutDown || client == 0 || device < 0 || device >= static_cast<int>(mDevices.size())) return nullptr;
    const Device& d = mDevices[static_cast<std::size_t>(device)];
    return d.client == client ? &d : nullptr;
}

// Logs the call before its caller checks anything else, so CallLog also shows calls that were
// refused, such as one made while signed out. The log belongs to the device and carries on from
// one client to the next.
SimulatedGameServiceCore::Device* SimulatedGameServiceCore::CallLocked(int device, std::uint64_t client,
                                                                       std::string call) {
    Device* d = AttachedLocked(device, client);
    if (d) d->calls.push_back(std::move(call));
    return d;
}

// Swapping one listener for another keeps the epoch, so events already queued go to the new one.
// Passing null moves the epoch on and also stops completions until a listener is set again.
void SimulatedGameServiceCore::SetListener(int device, std::uint64_t client, std::shared_ptr<Listener> listener) {
    std::shared_ptr<Listener> released;
    {
        std::lock_guard lock(mMutex);
        Device* d = AttachedLocked(device, client);
        if (!d) return;
        if (!listener) ++d->epoch;  // nothing scheduled before reaches a later listener
        d->listenerCleared = !listener;
        // The old listener is carried out of the lock and released when the method returns, after
        // the wait below.
        released = std::exchange(d->listener, std::move(listener));
    }
    if (!released) return;
    // Waits without holding mMutex, since a delivery of this client needs that mutex to get
    // through its checks. When no listener was replaced there is nothing to wait for, hence the
    // return above.
    mTimetable.WaitUntilIdle(client);
}

void SimulatedGameServiceCore::Detach(int device, std::uint64_t client) {
    std::shared_ptr<Listener> released;
    {
        std::lock_guard lock(mMutex);
        if (Device* d = AttachedLocked(device, client)) {
            // Must come before the token is cleared and while the player id is still set, as the
            // room is left under that id.
            GoOfflineLocked(device, Departure::Unheard);
            released = std::move(d->listener);
            d->client = 0;
        }
    }
    // Waits even if the token was no longer attached: after Shutdown, or after another client took
    // the device, a delivery begun earlier may still be running.
    mTimetable.WaitUntilIdle(client);
}

bool SimulatedGameServiceCore::IsSignedIn(int device, std::uint64_t client) const {
    std::lock_guard lock(mMutex);
    const Device* d = AttachedLocked(device, client);
    return d && !d->playerId.empty();
}

// Takes no token: the account belongs to the device, so it is there before a client signs in and
// after it signs out.
bool SimulatedGameServiceCore::HasStoredAccount(int device) const {
    std::lock_guard lock(mMutex);
    return DeviceAt(device).storedAccount.has_value();
}

std::string SimulatedGameServiceCore::SignedInPlayer(int device, std::uint64_t client) const {
    std::lock_guard lock(mMutex);
    const Device* d = AttachedLocked(device, client);
    return d ? d->playerId : "";
}

// Tries the device's stored account. A player already signed in gets success at once. Without an
// account, a silent attempt fails with "no-account", while one that is not silent asks for
// credentials and ends without onSignInCompleted.
void SimulatedGameServiceCore::Authenticate(int device, std::uint64_t client, bool silent) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, silent ? "authenticate silent" : "authenticate");
    if (!d) return;
    if (!d->playerId.empty()) return TellLocked(device, [](Listener& l) { l.onSignInCompleted(true, ""); });
    if (!d->storedAccount) {
        if (silent) return TellLocked(device, [](Listener& l) { l.onSignInCompleted(false, "no-account"); });
        return TellLocked(device, [](Listener& l) { l.onCredentialsNeeded(); });
    }
    const Account& account = *d->storedAccount;
    // The server is compared first, so an account for another domain fails as a connection and its
    // password is not looked at. An empty string means accepted.
    const std::string refused = account.server != mRecords.Domain()
                                    ? "connection-failed"
                                    : mRecords.CheckPassword(account.user, account.password);
    if (!refused.empty()) return TellLocked(device, [refused](Listener& l) { l.onSignInCompleted(false, refused); });
    SignInLocked(device, mRecords.PlayerId(account.user));
}

// Signs in with the given account, registering it first if asked. A refusal leaves the present
// session, room and stored account as they were.
void SimulatedGameServiceCore::SignIn(int device, std::uint64_t client, const Account& account, bool createAccount) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, (createAccount ? "register " : "signIn ") + account.user);
    if (!d) return;
    std::string refused;
    if (account.server != mRecords.Domain())
        refused = "connection-failed";
    else if (createAccount)
        refused = mRecords.Register(account.user, account.password);
    if (refused.empty()) refused = mRecords.CheckPassword(account.user, account.password);
    if (!refused.empty()) return TellLocked(device, [refused](Listener& l) { l.onSignInCompleted(false, refused); });
    // A new sign-in replaces the present player. That player's room is left, which the listener
    // hears as onLeftRoom, but no onSignedOut is sent.
    if (!d->playerId.empty()) GoOfflineLocked(device, Departure::Left);
    // Stored after the checks have passed, so a later Authenticate does not pick up a refused
    // account.
    d->storedAccount = account;
    SignInLocked(device, mRecords.PlayerId(account.user));
}

void SimulatedGameServiceCore::SignInLocked(int device, const std::string& playerId) {
    mDevices[static_cast<std::size_t>(device)].playerId = playerId;
    // Queued before the invitations, so the listener knows it is signed in when the first of them
    // arrives.
    TellLocked(device, [](Listener& l) { l.onSignInCompleted(true, ""); });
    // What came while this player was away.
    for (const Invitation& invitation : mRecords.Invitations(playerId))
        TellLocked(device, [invitation](Listener& l) { l.onInvitationReceived(invitation, false); });
}

// Does nothing and tells nothing when nobody is signed in. The stored account is kept, so a later
// Authenticate signs the same player in again.
void SimulatedGameServiceCore::SignOut(int device, std::uint64_t client) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "signOut");
    if (!d || d->playerId.empty()) return;
    GoOfflineLocked(device, Departure::Left);
    TellLocked(device, [](Listener& l) { l.onSignedOut(false); });
}

void SimulatedGameServiceCore::GoOfflineLocked(int device, Departure departure) {
    // The room goes first: LeaveRoomLocked finds the member by the player id that the next line
    // clears.
    LeaveRoomLocked(device, departure);
    mDevices[static_cast<std::size_t>(device)].playerId.clear();
}

// ---- friends and invitations ------------------------------------------------------------------

void SimulatedGameServiceCore::LoadFriends(int device, std::uint64_t client,
                                           std::function<void(bool, std::vector<GameServiceClient::Friend>)> done) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "loadFriends");
    if (!d) return;
    if (d->playerId.empty()) return AnswerLocked(device, [done] { done(false, {}); });
    std::vector<GameServiceClient::Friend> friends;
    // Online means signed in on some device at the time of the call. The list is fixed here, so a
    // friend who comes or goes before the answer arrives is not reflected in it.
    for (const std::string& id : mRecords.Friends(d->playerId)) {
        const bool online =
            std::any_of(mDevices.begin(), mDevices.end(), [&id](const Device& other) { return other.playerId == id; });
        friends.push_back({id, mRecords.DisplayName(id), online});
    }
    AnswerLocked(device, [done, friends] { done(true, friends); });
}

void SimulatedGameServiceCore::AddFriend(int device, std::uint64_t client, const std::string& playerId,
                                         Completion done) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "addFriend " + playerId);
    if (!d) return;
    // Signed out, the records are not touched and the answer is false.
    const bool added = !d->playerId.empty() && mRecords.AddFriend(d->playerId, playerId);
    AnswerLocked(device, [done, added] { done(added); });
}

void SimulatedGameServiceCore::LoadInvitations(int device, std::uint64_t client,
                                               std::function<void(bool, std::vector<Invitation>)> done) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "loadInvitations");
    if (!d) return;
    if (d->playerId.empty()) return AnswerLocked(device, [done] { done(false, {}); });
    // The invitations are copied into the answer now; one that is withdrawn before delivery is
    // still listed.
    AnswerLocked(device, [done, invitations = mRecords.Invitations(d->playerId)] { done(true, invitations); });
}

// ---- rooms ------------------------------------------------------------------------------------

SimulatedGameServiceCore::Room* SimulatedGameServiceCore::RoomOfLocked(const Device& device) {
    return const_cast<Room*>(std::as_const(*this).RoomOfLocked(device));
}

const SimulatedGameServiceCore::Room* SimulatedGameServiceCore::RoomOfLocked(const Device& device) const {
    if (!device.room) return nullptr;
    const auto it = mRooms.find(*device.room);
    return it == mRooms.end() ? nullptr : &it->second;
}

void SimulatedGameServiceCore::CreateQuickGame(int device, std::uint64_t client, int minOpponents, int maxOpponents,
                                               int variant) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "createQuickGame " + std::to_string(variant));
    if (!d) return;
    // A device can be in one room at a time, and a quick game takes exactly one opponent. Whatever
    // breaks this is answered with onRoomConnected(false), not with an exception.
    if (d->playerId.empty() || d->room || minOpponents != 1 || maxOpponents != 1)
        return TellLocked(device, [](Listener& l) { l.onRoomConnected(false); });
    const Member me{d->playerId, mRecords.DisplayName(d->playerId), GameServiceClient::STATUS_JOINED, device};
    // The rooms themselves are the waiting queue: a match is an unconnected quick room of the same
    // variant with one other player in it. `connected` stays true once set, so a room whose second
    // player has left is not filled again.
    const auto waiting = std::find_if(mRooms.begin(), mRooms.end(), [&](const auto& entry) {
        const Room& room = entry.second;
        return room.quickMatch && !room.connected && room.variant == variant && room.members.size() == 1 &&
               room.members.front().playerId != me.playerId;
    });
    TellLocked(device, [](Listener& l) { l.onRoomSetupProgress(PROGRESS_ENTERED); });
    if (waiting == mRooms.end()) {
        Room room{"qm-" + std::to_string(mNextRoom++), variant, true, false, {me}};
        // The name is copied to the device before the room is moved into the map. The player now
        // waits until a second device asks for the same variant.
        d->room = room.name;
        mRooms.emplace(room.name, std::move(room));
        return;
    }
    Room& room = waiting->second;
    const auto at = std::lower_bound(room.members.begin(), room.members.end(), me,
                                     [](const Member& a, const Member& b) { return a.playerId < b.playerId; });
    room.members.insert(at, me);
    d->room = room.name;
    ConnectRoomLocked(room);
}

void SimulatedGameServiceCore::CreateWithInvitees(int device, std::uint64_t client,
                                                  const std::vector<std::string>& inviteeIds, int variant) {
    std::lock_guard lock(mMutex);
    std::string call = "createWithInvitees";
    // The ids are logged as asked for, before the limit of one invitee is applied.
    for (const std::string& id : inviteeIds) call += " " + id;
    Device* d = CallLocked(device, client, std::move(call));
    if (!d) return;
    // Rooms are for two.
    if (d->playerId.empty() || d->room || inviteeIds.size() != 1 || !mRecords.Exists(inviteeIds.front()) ||
        inviteeIds.front() == d->playerId)
        return TellLocked(device, [](Listener& l) { l.onRoomConnected(false); });
    const std::string& inviteeId = inviteeIds.front();
    // The room's name doubles as the invitation id. Quick and invited rooms share one counter, so
    // the names run like "qm-1", "inv-2".
    Room room{"inv-" + std::to_string(mNextRoom++), variant, false, false, {}};
    // The invitee is listed from the start but has no device. That keeps it from being told of
    // room events or sent messages until AcceptInvitation fills the device in.
    room.members = {{d->playerId, mRecords.DisplayName(d->playerId), GameServiceClient::STATUS_JOINED, device},
                    {inviteeId, mRecords.DisplayName(inviteeId), GameServiceClient::STATUS_INVITED, std::nullopt}};
    std::sort(room.members.begin(), room.members.end(),
              [](const Member& a, const Member& b) { return a.playerId < b.playerId; });
    const Invitation invitation{room.name, d->playerId, mRecords.DisplayName(d->playerId), variant};
    d->room = room.name;
    mRooms.emplace(room.name, std::move(room));
    TellLocked(device, [](Listener& l) { l.onRoomSetupProgress(PROGRESS_ENTERED); });
    // Kept in the records as well as announced, because an invitee who is signed out hears of it
    // later through SignInLocked.
    mRecords.KeepInvitation(inviteeId, invitation);
    // The same player may be signed in on several devices; they are told alike, and the first to
    // accept takes the invitation.
    for (std::size_t other = 0; other < mDevices.size(); ++other)
        if (mDevices[other].playerId == inviteeId)
            TellLocked(static_cast<int>(other),
                       [invitation](Listener& l) { l.onInvitationReceived(invitation, false); });
}

void SimulatedGameServiceCore::AcceptInvitation(int device, std::uint64_t client, const std::string& invitationId) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "acceptInvitation " + invitationId);
    if (!d) return;
    const bool free = !d->playerId.empty() && !d->room;
    // The invitation is taken only from a player who is free to join. One who is in another room
    // gets onRoomConnected(false) but keeps the invitation for later.
    const std::optional<Invitation> taken = free ? mRecords.TakeInvitation(d->playerId, invitationId) : std::nullopt;
    const auto room = mRooms.find(invitationId);
    if (!taken || room == mRooms.end()) return TellLocked(device, [](Listener& l) { l.onRoomConnected(false); });
    for (Member& member : room->second.members) {
        if (member.playerId != d->playerId) continue;
        // Status and device are set together before connecting, because ConnectRoomLocked reads
        // the device of each member without a check.
        member.status = GameServiceClient::STATUS_JOINED;
        member.device = device;
    }
    d->room = invitationId;
    TellLocked(device, [](Listener& l) { l.onRoomSetupProgress(PROGRESS_ENTERED); });
    ConnectRoomLocked(room->second);
}

void SimulatedGameServiceCore::DeclineInvitation(int device, std::uint64_t client, const std::string& invitationId) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "declineInvitation " + invitationId);
    // The decliner hears nothing back, whether or not the invitation existed.
    if (!d || d->playerId.empty() || !mRecords.TakeInvitation(d->playerId, invitationId)) return;
    const auto room = mRooms.find(invitationId);
    if (room == mRooms.end()) return;
    const Participant declined{d->playerId, mRecords.DisplayName(d->playerId), GameServiceClient::STATUS_DECLINED};
    // The waiting inviter learns who declined and then that the room failed. This has to be queued
    // before the room is dissolved, which erases the members.
    for (const Member& member : room->second.members) {
        if (!member.device) continue;
        TellLocked(*member.device, [declined](Listener& l) { l.onParticipantLeft(declined); });
        TellLocked(*member.device, [](Listener& l) { l.onRoomConnected(false); });
    }
    DissolveRoomLocked(invitationId);
}

// Expects every member to have a device. Each hears progress, then its peers, then
// onRoomConnected(true), in that order.
void SimulatedGameServiceCore::ConnectRoomLocked(Room& room) {
    // Counts from now, although the events are still queued, so a message may be sent at once.
    // Even with no message delay it arrives after the recipient's onRoomConnected(true), since
    // ScheduleForDeviceLocked keeps the order.
    room.connected = true;
    for (const Member& member : room.members) {
        std::vector<std::string> others;
        for (const Member& other : room.members)
            if (other.playerId != member.playerId) others.push_back(other.playerId);
        TellLocked(*member.device, [](Listener& l) { l.onRoomSetupProgress(PROGRESS_CONNECTING); });
        TellLocked(*member.device, [others](Listener& l) { l.onPeersConnected(others); });
        TellLocked(*member.device, [](Listener& l) { l.onRoomConnected(true); });
    }
}

// Takes the device's player out of its room, tells those who stay and dissolves the room if nobody
// with a device is left. Without a room it does nothing and sends no event, so it can be called
// freely when going offline.
void SimulatedGameServiceCore::LeaveRoomLocked(int device, Departure departure) {
    Device& d = mDevices[static_cast<std::size_t>(device)];
    Room* room = RoomOfLocked(d);
    d.room.reset();
    if (!room) return;
    const auto leaver = std::find_if(room->members.begin(), room->members.end(),
                                     [&d](const Member& m) { return m.playerId == d.playerId; });
    if (leaver == room->members.end()) return;
    // Copied before the erase, as the events below still need the leaver's id, name and status.
    const Participant left = ParticipantOf(*leaver);
    room->members.erase(leaver);
    std::vector<std::string> peers;
    for (const Member& member : room->members) {
        if (!member.device || member.status != GameServiceClient::STATUS_JOINED) continue;
        peers.push_back(member.playerId);
        // In a room that has not connected, the others were never told of this player as a peer,
        // so there is nothing to take back.
        if (!room->connected) continue;
        // After what the leaver sent them.
        const Clock::time_point after =
            std::max(AnswerTimeLocked(), StreamLocked(device, *member.device).LastArrival());
        // With a dropped connection the peers hear just onPeersDisconnected. Otherwise
        // onParticipantLeft comes before it.
        if (departure != Departure::Dropped)
            TellLocked(
                *member.device, [left](Listener& l) { l.onParticipantLeft(left); }, after);
        TellLocked(
            *member.device, [id = left.id](Listener& l) { l.onPeersDisconnected({id}); }, after);
    }
    // The side that lost its connection also sees its peers vanish, before its own onLeftRoom.
    if (departure == Departure::Dropped && room->connected && !peers.empty())
        TellLocked(device, [peers](Listener& l) { l.onPeersDisconnected(peers); });
    if (departure != Departure::Unheard) TellLocked(device, [](Listener& l) { l.onLeftRoom(); });
    // An invitee who has not joined has no device and does not keep the room alive, so an inviter
    // who leaves early takes the invitation along. A joined player left alone stays in the room,
    // still marked connected, and must leave it before entering another.
    const bool nobodyLeft =
        std::none_of(room->members.begin(), room->members.end(), [](const Member& m) { return m.device.has_value(); });
    if (nobodyLeft) DissolveRoomLocked(room->name);
}

void SimulatedGameServiceCore::DissolveRoomLocked(std::string name) {
    const auto room = mRooms.find(name);
    if (room == mRooms.end()) return;
    // Frees the devices still in the room; otherwise their next attempt to create or join one
    // would be refused.
    for (const Member& member : room->second.members)
        if (member.device) mDevices[static_cast<std::size_t>(*member.device)].room.reset();
    // Without this, the invitation would still be offered although its room no longer exists.
    mRecords.WithdrawInvitation(name);
    mRooms.erase(room);
}

// Sends to one recipient or, without an id, to the other joined members. Outside a connected room
// the message is dropped without an answer. `reliable` is passed on to the listener and changes
// neither delay nor delivery.
void SimulatedGameServiceCore::SendMessage(int device, std::uint64_t client, bool reliable,
                                           const std::optional<std::string>& recipientId,
                                           const std::vector<std::uint8_t>& data) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, recipientId ? "sendMessage " + *recipientId : "sendMessageToAll");
    if (!d) return;
    const Room* room = RoomOfLocked(*d);
    if (!room || !room->connected) return;
    const Clock::time_point now = mTimetable.Now();
    for (const Member& member : room->members) {
        if (!member.device || member.status != GameServiceClient::STATUS_JOINED || member.playerId == d->playerId)
            continue;
        if (recipientId && member.playerId != *recipientId) continue;
        ++mMessagesSent;
        // The draw starts from one common `now`, and the answer delay is not added. Later messages
        // of the same pair come from the same stream.
        const Clock::time_point arrival = StreamLocked(device, *member.device).PlanArrivals(now).front();
        TellLocked(
            *member.device,
            [this, reliable, sender = d->playerId, data](Listener& l) {
                // Counted here, inside the listener call, so a message whose recipient has gone is
                // left out.
                ++mMessagesDelivered;
                l.onRealTimeMessageReceived(reliable, sender, data);
            },
            arrival);
    }
}

std::optional<SimulatedGameServiceCore::Participant> SimulatedGameServiceCore::GetSelf(int device,
                                                                                       std::uint64_t client) const {
    std::lock_guard lock(mMutex);
    const Device* d = AttachedLocked(device, client);
    const Room* room = d ? RoomOfLocked(*d) : nullptr;
    if (!room) return std::nullopt;
    for (const Member& member : room->members)
        if (member.playerId == d->playerId) return ParticipantOf(member);
    return std::nullopt;
}

// Lists joined members, the caller included, whether or not the room has connected: an inviter
// still waiting sees just itself.
std::vector<SimulatedGameServiceCore::Participant> SimulatedGameServiceCore::GetConnectedParticipants(
    int device, std::uint64_t client) const {
    std::lock_guard lock(mMutex);
    const Device* d = AttachedLocked(device, client);
    const Room* room = d ? RoomOfLocked(*d) : nullptr;
    std::vector<Participant> participants;
    if (!room) return participants;
    for (const Member& member : room->members)
        if (member.device && member.status == GameServiceClient::STATUS_JOINED)
            participants.push_back(ParticipantOf(member));
    return participants;
}

// Unlike GetConnectedParticipants this also finds an invitee who has not joined yet; the status
// tells the difference.
std::optional<SimulatedGameServiceCore::Participant> SimulatedGameServiceCore::GetParticipant(
    int device, std::uint64_t client, const std::string& participantId) const {
    std::lock_guard lock(mMutex);
    const Device* d = AttachedLocked(device, client);
    const Room* room = d ? RoomOfLocked(*d) : nullptr;
    if (!room) return std::nullopt;
    for (const Member& member : room->members)
        if (member.playerId == participantId) return ParticipantOf(member);
    return std::nullopt;
}

bool SimulatedGameServiceCore::IsRoomConnected(int device, std::uint64_t client) const {
    std::lock_guard lock(mMutex);
    const Device* d = AttachedLocked(device, client);
    const Room* room = d ? RoomOfLocked(*d) : nullptr;
    return room && room->connected;
}

void SimulatedGameServiceCore::LeaveRoom(int device, std::uint64_t client) {
    std::lock_guard lock(mMutex);
    // The call is logged even when the device is in no room.
    if (CallLocked(device, client, "leaveRoom")) LeaveRoomLocked(device, Departure::Left);
}

// ---- achievements and leaderboards --------------------------------------------------------------

void SimulatedGameServiceCore::IncrementAchievement(int device, std::uint64_t client, const std::string& id, int steps,
                                                    Completion done) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "incrementAchievement " + id + " " + std::to_string(steps));
    if (!d) return;
    // The tests short-circuit, so a request made while signed out or set to fail leaves the
    // records unchanged. A request that was not set up in mFailing reads as false.
    const bool ok = !d->playerId.empty() && !mFailing[SimulatedGameServiceRequest::Achievements] &&
                    mRecords.IncrementAchievement(d->playerId, id, steps);
    AnswerLocked(device, [done, ok] { done(ok); });
}

void SimulatedGameServiceCore::ReportAchievementProgress(int device, std::uint64_t client, const std::string& id,
                                                         double percent, Completion done) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "reportAchievementProgress " + id + " " + std::to_string(percent));
    if (!d) return;
    // Shares its failure switch with incrementing and loading achievements.
    const bool ok = !d->playerId.empty() && !mFailing[SimulatedGameServiceRequest::Achievements] &&
                    mRecords.ReportAchievementProgress(d->playerId, id, percent);
    AnswerLocked(device, [done, ok] { done(ok); });
}

void SimulatedGameServiceCore::LoadAchievements(int device, std::uint64_t client,
                                                std::function<void(bool, std::vector<AchievementProgress>)> done) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "loadAchievements");
    if (!d) return;
    if (d->playerId.empty() || mFailing[SimulatedGameServiceRequest::Achievements])
        return AnswerLocked(device, [done] { done(false, {}); });
    // The progress is copied now, so a later increment does not show up in an answer already on
    // its way.
    AnswerLocked(device, [done, progress = mRecords.Achievements(d->playerId)] { done(true, progress); });
}

void SimulatedGameServiceCore::LoadScores(int device, std::uint64_t client, const std::string& leaderboardId, int rows,
                                          bool playerCentered, std::function<void(ScorePage)> done) {
    std::lock_guard lock(mMutex);
    Device* d =
        CallLocked(device, client, (playerCentered ? "loadPlayerCenteredScores " : "loadTopScores ") + leaderboardId);
    if (!d) return;
    // The completion has no success flag: signed out or set to fail, the caller receives this
    // default page.
    ScorePage page;
    if (!d->playerId.empty() && !mFailing[SimulatedGameServiceRequest::LoadScores])
        page = playerCentered ? mRecords.PlayerCenteredScores(leaderboardId, d->playerId, rows)
                              : mRecords.TopScores(leaderboardId, rows);
    AnswerLocked(device, [done, page] { done(page); });
}

void SimulatedGameServiceCore::SubmitScore(int device, std::uint64_t client, const std::string& leaderboardId,
                                           std::int64_t score, Completion done) {
    std::lock_guard lock(mMutex);
    Device* d = CallLocked(device, client, "submitScore " + leaderboardId + " " + std::to_string(score));
    if (!d) return;
    // Has a switch of its own, apart from LoadScores, so a test can let pages load while
    // submissions fail.
    const bool ok = !d->playerId.empty() && !mFailing[SimulatedGameServiceRequest::SubmitScore] &&
                    mRecords.SubmitScore(leaderboardId, d->playerId, score);
    AnswerLocked(device, [done, ok] { done(ok); });
}

}  // namespace gsd::detail
