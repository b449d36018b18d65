/*
 * Turns the client interface into calls on the shared core, adding the device number and this
 * client's token so that the core knows who is asking. No answer is cached here: queries read the
 * core each time, and listeners and completions are handed over without being called. A few calls
 * of the interface share one core call and differ only in an argument.
 */
#include "platform/online/SimulatedGameServiceClient.h"

#include <utility>

namespace gsd {

// The token has to come from Attach for this same device, and the service must not be null, since
// the methods and the destructor use it unchecked.
SimulatedGameServiceClient::SimulatedGameServiceClient(std::shared_ptr<detail::SimulatedGameServiceCore> service,
                                                       int device, std::uint64_t token)
    : mService(std::move(service)), mDevice(device), mToken(token) {}

// Passes the token along with the device, because a newer client may have taken the device's place
// by now and the two must be told apart.
SimulatedGameServiceClient::~SimulatedGameServiceClient() { mService->Detach(mDevice, mToken); }

void SimulatedGameServiceClient::setListener(std::shared_ptr<Listener> listener) {
    mService->SetListener(mDevice, mToken, std::move(listener));
}

bool SimulatedGameServiceClient::isSignedIn() const { return mService->IsSignedIn(mDevice, mToken); }
// Takes no token: the stored account belongs to the device, so a client made later on the same
// device finds the one saved through an earlier client.
bool SimulatedGameServiceClient::hasStoredAccount() const { return mService->HasStoredAccount(mDevice); }
void SimulatedGameServiceClient::authenticate(bool silent) { mService->Authenticate(mDevice, mToken, silent); }

void SimulatedGameServiceClient::signIn(const Account& account, bool createAccount) {
    mService->SignIn(mDevice, mToken, account, createAccount);
}

void SimulatedGameServiceClient::signOut() { mService->SignOut(mDevice, mToken); }
std::string SimulatedGameServiceClient::playerId() const { return mService->SignedInPlayer(mDevice, mToken); }

// The display name is the account name, the player id's local part.
std::string SimulatedGameServiceClient::playerName() const {
    const std::string id = playerId();
    return id.substr(0, id.find('@'));
}

void SimulatedGameServiceClient::loadFriends(std::function<void(bool, std::vector<Friend>)> done) {
    mService->LoadFriends(mDevice, mToken, std::move(done));
}

void SimulatedGameServiceClient::addFriend(const std::string& playerId, Completion done) {
    mService->AddFriend(mDevice, mToken, playerId, std::move(done));
}

void SimulatedGameServiceClient::loadInvitations(std::function<void(bool, std::vector<Invitation>)> done) {
    mService->LoadInvitations(mDevice, mToken, std::move(done));
}

// The opponent limits go on unchecked; judging them is left to the core.
void SimulatedGameServiceClient::createQuickGame(int minOpponents, int maxOpponents, int variant) {
    mService->CreateQuickGame(mDevice, mToken, minOpponents, maxOpponents, variant);
}

void SimulatedGameServiceClient::createWithInvitees(const std::vector<std::string>& inviteeIds, int variant) {
    mService->CreateWithInvitees(mDevice, mToken, inviteeIds, variant);
}

void SimulatedGameServiceClient::acceptInvitation(const std::string& invitationId) {
    mService->AcceptInvitation(mDevice, mToken, invitationId);
}

void SimulatedGameServiceClient::declineInvitation(const std::string& invitationId) {
    mService->DeclineInvitation(mDevice, mToken, invitationId);
}

void SimulatedGameServiceClient::sendMessageToAll(bool reliable, const std::vector<std::uint8_t>& data) {
    // No participant named means everyone in the room; sendMessage uses the same core call with an
    // id filled in.
    mService->SendMessage(mDevice, mToken, reliable, std::nullopt, data);
}

void SimulatedGameServiceClient::sendMessage(bool reliable, const std::string& participantId,
                                             const std::vector<std::uint8_t>& data) {
    // The id becomes a filled optional, even when it is an empty string, so it is never mistaken
    // for a message to all.
    mService->SendMessage(mDevice, mToken, reliable, participantId, data);
}

std::optional<GameServiceClient::Participant> SimulatedGameServiceClient::getSelf() const {
    return mService->GetSelf(mDevice, mToken);
}

std::vector<GameServiceClient::Participant> SimulatedGameServiceClient::getConnectedParticipants() const {
    return mService->GetConnectedParticipants(mDevice, mToken);
}

std::optional<GameServiceClient::Participant> SimulatedGameServiceClient::getParticipant(
    const std::string& participantId) const {
    return mService->GetParticipant(mDevice, mToken, participantId);
}

bool SimulatedGameServiceClient::isRoomConnected() const { return mService->IsRoomConnected(mDevice, mToken); }
void SimulatedGameServiceClient::leaveRoom() { mService->LeaveRoom(mDevice, mToken); }

void SimulatedGameServiceClient::incrementAchievement(const std::string& achievementId, int steps, Completion done) {
    mService->IncrementAchievement(mDevice, mToken, achievementId, steps, std::move(done));
}

void SimulatedGameServiceClient::reportAchievementProgress(const std::string& achievementId, double percent,
                                                           Completion done) {
    mService->ReportAchievementProgress(mDevice, mToken, achievementId, percent, std::move(done));
}

void SimulatedGameServiceClient::loadAchievements(std::function<void(bool, std::vector<AchievementProgress>)> done) {
    mService->LoadAchievements(mDevice, mToken, std::move(done));
}

void SimulatedGameServiceClient::loadPlayerCenteredScores(const std::string& leaderboardId, int rows,
                                                          std::function<void(ScorePage page)> done) {
    // The flag true asks for the rows around this player's own entry.
    mService->LoadScores(mDevice, mToken, leaderboardId, rows, true, std::move(done));
}

void SimulatedGameServiceClient::loadTopScores(const std::string& leaderboardId, int rows,
                                               std::function<void(ScorePage page)> done) {
    // The same request with the flag false, which asks for the rows from the top of the board.
    mService->LoadScores(mDevice, mToken, leaderboardId, rows, false, std::move(done));
}

void SimulatedGameServiceClient::submitScore(const std::string& leaderboardId, std::int64_t score, Completion done) {
    mService->SubmitScore(mDevice, mToken, leaderboardId, score, std::move(done));
}

}  // namespace gsd
