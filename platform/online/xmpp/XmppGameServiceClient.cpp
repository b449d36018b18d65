/*
 * Turns the game's calls for sign-in, rooms, match texts, friends, invitations, achievements and
 * scores into XMPP traffic, and the stanzas that come back into listener callbacks. The calls that
 * change something post a task to the connection's thread, where the room, roster, invitations and
 * queue state live without a lock. Getters for the player and the room read a snapshot that
 * Publish copies out under a mutex. Results leave through Notify or Complete, which share a second
 * mutex, so that callbacks can be shut off before the object goes. Replies and timers that belong
 * to a room carry the value of mRoomGeneration they were started with and do nothing once it has
 * moved on.
 */
#include "platform/online/xmpp/XmppGameServiceClient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/online/xmpp/XmppMatchStanzas.h"

namespace gsd {

using xmpp::Stanza;
using xmpp::StanzaView;

namespace {

// Refuses characters that have a meaning in an address or in XML, since the name becomes the part
// before the '@': "ann" passes, "ann@home" does not. The limit of 1023 counts bytes, not letters,
// as XMPP does for each part of an address.
bool IsValidUser(const std::string& user) {
    return !user.empty() && user.size() <= 1023 && user.find_first_of("@/\"&'<>: \t\r\n") == std::string::npos;
}

bool IsPlayerAddress(const std::string& id) {
    return !xmpp::LocalPart(id).empty() && id.find('/') == std::string::npos && id.find(' ') == std::string::npos;
}

// Sixteen hex digits of 4 bits each give 64 random bits, so a clash with an existing room is not
// to be expected. That matters because the inviter sends the invitations from OnRoomCreated, which
// runs only when joining made a new room.
std::string RandomRoomName() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string name = "inv-";
    for (int i = 0; i < 16; ++i) name += "0123456789abcdef"[digit(device)];
    return name;
}

}  // namespace

// mAccounts takes its path from mOptions, as the parameter has been moved from by then. Members
// are initialised in the order of their declaration, so mOptions has to stay declared ahead of
// mAccounts.
XmppGameServiceClient::XmppGameServiceClient(Options options)
    : mOptions(std::move(options)), mAccounts(mOptions.accountFile) {
    // The fallback has to be in place before the connection is built with this function, and
    // Report calls it without a check: an empty std::function would throw.
    if (!mOptions.report)
        mOptions.report = [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); };
    mConnection = std::make_unique<xmpp::XmppConnection>(mOptions.report, mOptions.timing);
    // The queries work on the connection by reference, so it has to exist first.
    mQueries = std::make_unique<xmpp::XmppGameServiceQueries>(*mConnection);
}

XmppGameServiceClient::~XmppGameServiceClient() {
    {
        // Taking the mutex waits for a callback that is running, and afterwards neither Notify nor
        // Complete calls out any more. The lock is given back before Stop: a task waiting for it
        // in Notify could otherwise never finish, and Stop would wait for that task forever.
        std::lock_guard lock(mCallbackMutex);
        mListener = nullptr;
        mCallbacksClosed = true;
    }
    // Posted tasks and handlers hold `this`, so the thread must have ended before the members are
    // destroyed. For the same reason the last owner must not let go of this object on the
    // connection's thread, from which Stop may not be called.
    mConnection->Stop();
}

// --- callbacks

void XmppGameServiceClient::setListener(std::shared_ptr<Listener> listener) {
    // A null listener also silences the completions of single calls, not just the listener's own
    // events; setting a listener opens both again. The flag is worked out before the move, which
    // leaves `listener` empty.
    std::lock_guard lock(mCallbackMutex);
    mCallbacksClosed = listener == nullptr;
    mListener = std::move(listener);
}

// Runs the call with the mutex held, so when the destructor or setListener returns to another
// thread, the old listener is no longer in use. Without a listener the event is lost; nothing is
// kept for a later one.
void XmppGameServiceClient::Notify(const std::function<void(Listener&)>& call) {
    std::lock_guard lock(mCallbackMutex);
    if (std::shared_ptr<Listener> listener = mListener) call(*listener);
}

// The same gate for a `done` function handed in with one call. Once callbacks are closed it is
// skipped for good, so a caller must not count on `done` running after setListener(nullptr).
void XmppGameServiceClient::Complete(const std::function<void()>& call) {
    std::lock_guard lock(mCallbackMutex);
    if (!mCallbacksClosed) call();
}

void XmppGameServiceClient::Report(const std::string& message) const { mOptions.report("online: " + message); }

// Follows the domain of the current sign-in rather than the configured one: on "example.org" rooms
// live at "conference.example.org".
std::string XmppGameServiceClient::ConferenceDomain() const { return "conference." + mConnection->Domain(); }

// Copies what the getters may show. A change on the connection's thread stays invisible to other
// threads until the next call, which is why it comes before the Notify that announces the change:
// a listener asking back then sees the new state. The player's address is left empty while signed
// out, though mSelf may still hold the last one.
void XmppGameServiceClient::Publish() {
    Snapshot snapshot;
    snapshot.signedIn = mConnection->SignedIn();
    snapshot.self = snapshot.signedIn ? mSelf : std::string();
    if (mRoom) {
        snapshot.roomConnected = mRoomConnected;
        snapshot.connected = mRoom->Connected();
        snapshot.members = mRoom->Members();
    }
    // The snapshot is complete by now, so getters on other threads wait no longer than one move
    // takes.
    std::lock_guard lock(mSnapshotMutex);
    mSnapshot = std::move(snapshot);
}

// --- signing in

bool XmppGameServiceClient::isSignedIn() const {
    // Tells the state of the last Publish. A drop that is being bridged still counts as signed in,
    // since the connection's SignedIn covers resuming.
    std::lock_guard lock(mSnapshotMutex);
    return mSnapshot.signedIn;
}

// Loads on the caller's own thread at each call, without a posted task. A problem with the stored
// account is not mentioned here; authenticate reports it.
bool XmppGameServiceClient::hasStoredAccount() const { return mAccounts.Load().account.has_value(); }

std::string XmppGameServiceClient::playerId() const {
    std::lock_guard lock(mSnapshotMutex);
    return mSnapshot.self;
}

std::string XmppGameServiceClient::playerName() const { return xmpp::LocalPart(playerId()); }

void XmppGameServiceClient::authenticate(bool silent) {
    mConnection->Post([this, silent] {
        // A second request during a sign-in gets no answer of its own: the onSignInCompleted of
        // the one under way serves for both.
        if (mSigningIn) return;
        if (mConnection->SignedIn()) {
            Notify([](Listener& listener) { listener.onSignInCompleted(true, {}); });
            return;
        }
        const xmpp::XmppAccountStore::Loaded loaded = mAccounts.Load();
        if (!loaded.problem.empty()) Report(loaded.problem);
        if (!loaded.account) {
            // A silent attempt must not bring up a form, so a missing account ends it as a
            // failure. Otherwise the listener is asked for credentials and the attempt is over;
            // signIn then starts a new one.
            if (silent)
                Notify([](Listener& listener) { listener.onSignInCompleted(false, "no-account"); });
            else
                Notify([](Listener& listener) { listener.onCredentialsNeeded(); });
            return;
        }
        // The account came from the store, so it is neither registered nor saved again.
        StartSignIn(*loaded.account, false, false);
    });
}

void XmppGameServiceClient::signIn(const Account& account, bool createAccount) {
    mConnection->Post([this, account, createAccount] {
        if (mSigningIn) return;
        Account chosen = account;
        // Filled in before the checks, so an empty server fails only when no domain is configured
        // either.
        if (chosen.server.empty()) chosen.server = mOptions.server.domain;
        // Bad input is answered before the connection is touched, so a session that is already
        // open goes on undisturbed.
        if (!IsValidUser(chosen.user) || chosen.password.empty() || chosen.server.empty() ||
            chosen.server.find_first_of("@/ ") != std::string::npos) {
            Notify([](Listener& listener) { listener.onSignInCompleted(false, "bad-account"); });
            return;
        }
        // Goes ahead even when a player is signed in, unlike authenticate: StartSignIn leaves the
        // room and the connection ends the old session itself.
        StartSignIn(chosen, createAccount, true);
    });
}

void XmppGameServiceClient::StartSignIn(const Account& account, bool createAccount, bool storeAccount) {
    // The room has to be left here, while the old session can still carry the leave presence;
    // SignIn below closes it.
    if (mConnection->SignedIn()) ForgetRoom(true);
    mSigningIn = true;
    xmpp::XmppServer server = mOptions.server;
    // Host, port and extra certificates belong to the configured domain. For any other one they
    // are reset, so the host is found through DNS, the standard port is used and the system's
    // certificates alone count.
    if (account.server != server.domain) server = {{}, 0, account.server, {}};
    xmpp::XmppConnection::Handlers handlers;
    // The account is captured by value, because the outcome arrives long after the caller's
    // reference has ended.
    handlers.signInDone = [this, account, storeAccount](bool success, const std::string& reason) {
        OnSignInDone(account, storeAccount, success, reason);
    };
    handlers.stanza = [this](StanzaView stanza) { OnStanza(stanza); };
    handlers.resumed = [this] { Report("the connection dropped and was resumed"); };
    handlers.lost = [this] { OnConnectionLost(); };
    mConnection->SignIn(server, {account.user, account.password}, createAccount, std::move(handlers));
}

void XmppGameServiceClient::OnSignInDone(const Account& account, bool storeAccount, bool success,
                                         const std::string& reason) {
    // Cleared on both outcomes; left set, it would make authenticate and signIn ignore every later
    // request.
    mSigningIn = false;
    if (!success) {
        Report("sign-in as " + account.user + "@" + account.server + " failed: " + reason);
        Publish();
        Notify([reason](Listener& listener) { listener.onSignInCompleted(false, reason); });
        return;
    }
    mSelf = xmpp::BareJid(mConnection->BoundJid());
    // The new session may belong to another account, so nothing of the previous one may show
    // through.
    mRoster.Clear();
    mInvitations.clear();
    // Saved only after the server has accepted it, so a mistyped password does not replace a
    // working account. A failed save is reported but leaves the sign-in a success.
    if (storeAccount) {
        if (const std::string problem = mAccounts.Save(account); !problem.empty()) Report(problem);
    }
    // The roster is asked for ahead of the first presence, the order XMPP recommends. An error or
    // a null reply leaves the roster empty without undoing the sign-in; loadFriends asks again.
    mConnection->SendIq(xmpp::XmppRoster::RequestIq(mConnection->Context()), [this](StanzaView reply) {
        if (reply && reply.Attribute("type") == "result") mRoster.OnRoster(reply.Child("query", XMPP_NS_ROSTER));
    });
    // Available presence: the server then hands over what it kept while this player was away.
    mConnection->Send(Stanza::Element(mConnection->Context(), "presence"));
    Publish();
    Notify([](Listener& listener) { listener.onSignInCompleted(true, {}); });
}

void XmppGameServiceClient::signOut() {
    mConnection->Post([this] {
        // These three are read first because ForgetRoom and SignOut wipe what they depend on, and
        // the callbacks at the end need to know how things stood.
        const bool wasSignedIn = mConnection->SignedIn();
        const bool wasSigningIn = mSigningIn;
        const bool inRoom = mRoom.has_value() || mQueued;
        // Comes before SignOut so that the leave presence, or the withdrawal from the queue, still
        // has a session to travel on.
        ForgetRoom(true);
        mConnection->SignOut();
        mSigningIn = false;
        mRoster.Clear();
        mInvitations.clear();
        Publish();
        // A sign-in under way ends here: its caller still waits for the outcome.
        if (wasSigningIn) Notify([](Listener& listener) { listener.onSignInCompleted(false, "cancelled"); });
        if (inRoom) Notify([](Listener& listener) { listener.onLeftRoom(); });
        // False marks a sign-out the player asked for; OnConnectionLost passes true.
        if (wasSignedIn) Notify([](Listener& listener) { listener.onSignedOut(false); });
    });
}

void XmppGameServiceClient::OnConnectionLost() {
    Report("the connection to the service was lost and could not be resumed");
    // Taken before ForgetRoom destroys the room that knows the peers.
    const std::vector<std::string> peers = mRoom ? mRoom->PeerIds() : std::vector<std::string>();
    const bool inRoom = mRoom.has_value() || mQueued;
    // No farewell to the server: the session that would carry it is gone.
    ForgetRoom(false);
    mRoster.Clear();
    mInvitations.clear();
    Publish();
    // The listener hears it from the inside out: the peers go, then the room, then the session.
    // Being queued counts as being in a room, so a player waiting for a match also gets
    // onLeftRoom.
    if (!peers.empty()) Notify([peers](Listener& listener) { listener.onPeersDisconnected(peers); });
    if (inRoom) Notify([](Listener& listener) { listener.onLeftRoom(); });
    Notify([](Listener& listener) { listener.onSignedOut(true); });
}

// --- what arrives

void XmppGameServiceClient::OnStanza(StanzaView stanza) {
    const std::string name = stanza.Name();
    if (name == "message")
        OnMessage(stanza);
    else if (name == "presence")
        OnPresence(stanza);
    else if (name == "iq")
        OnIq(stanza);
}

void XmppGameServiceClient::OnMessage(StanzaView message) {
    const std::string type = message.Attribute("type");
    // An error may bring back the content of the message that failed. Without this test the
    // player's own text or invitation could be read as one that came in.
    if (type == "error") return;
    const std::string from = message.Attribute("from");
    // Whatever the service's address sends ends in this branch, so it is never tried as a match
    // text or an invitation.
    if (from == mQueries->Service()) {
        if (const std::optional<xmpp::Matched> matched = xmpp::XmppGameServiceQueries::ReadMatched(message))
            OnMatched(*matched);
        else if (message.Child("matched", xmpp::NS_GAMESERVICE))
            Report("a malformed quick-match announcement was dropped");
        return;
    }
    // The first reader that recognises the message takes it. The last branch therefore catches an
    // invitation element that ReadInvitation would not accept, and leaves a trace in the log
    // instead of silence.
    if (const std::optional<xmpp::ReceivedText> text = xmpp::ReadText(message)) {
        OnText(*text, type == "groupchat");
    } else if (const std::optional<xmpp::ReceivedInvitation> invitation = xmpp::ReadInvitation(message)) {
        OnInvitation(*invitation);
    } else if (const std::optional<std::string> declined = xmpp::ReadDeclined(message)) {
        // Who declined is taken from the address the message came from, not from its content.
        OnDeclined(xmpp::BareJid(from), *declined);
    } else if (message.Child("invite", xmpp::NS_MATCH)) {
        Report("a malformed invitation from " + from + " was dropped");
    }
}

void XmppGameServiceClient::OnPresence(StanzaView presence) {
    const std::string from = presence.Attribute("from");
    const std::string type = presence.Attribute("type");
    // A presence from the conference domain is about a room, not a contact, and stops here even if
    // the room has been left meanwhile. Late ones from an old room thus reach neither the new room
    // nor the roster.
    if (xmpp::DomainPart(from) == ConferenceDomain()) {
        if (mRoom && xmpp::BareJid(from) == mRoom->Jid()) OnRoomPresence(presence);
        return;
    }
    const std::string contact = xmpp::BareJid(from);
    if (type == "subscribe") {
        // Granted at once only if the roster accepts this contact. Otherwise no answer goes out;
        // the "subscribed" follows from addFriend when the player adds them.
        if (mRoster.Accepts(contact))
            mConnection->Send(xmpp::XmppRoster::SubscriptionPresence(mConnection->Context(), contact, "subscribed"));
        else
            Report("a friend request from " + contact + " waits until this player adds them too");
        return;
    }
    mRoster.OnPresence(presence);
}

// Every get or set has to be answered under XMPP's rules, if only with an error, while results and
// errors must not be, or two sides could answer each other without end.
void XmppGameServiceClient::OnIq(StanzaView iq) {
    const std::string type = iq.Attribute("type");
    if (type != "get" && type != "set") return;
    const std::string from = iq.Attribute("from");
    // Says who may change the roster: the server, which may leave out `from` or use its domain,
    // and this player's own account under any resource. A set from anyone else gets the error
    // below and changes nothing.
    const bool fromOwnAccount = from.empty() || xmpp::BareJid(from) == mSelf || from == mConnection->Domain();
    Stanza reply = Stanza::Element(mConnection->Context(), "iq");
    // The asker matches the answer by this id, so it goes back unchanged.
    reply.Set("id", iq.Attribute("id"));
    if (!from.empty()) reply.Set("to", from);
    if (type == "set" && fromOwnAccount && iq.Child("query", XMPP_NS_ROSTER)) {
        mRoster.OnRoster(iq.Child("query", XMPP_NS_ROSTER));
        reply.Set("type", "result");
    } else {
        reply.Set("type", "error");
        Stanza error = Stanza::Element(mConnection->Context(), "error");
        error.Set("type", "cancel");
        error.Add(Stanza::Element(mConnection->Context(), "service-unavailable", XMPP_NS_STANZAS_IETF));
        reply.Add(error);
    }
    mConnection->Send(reply);
}

void XmppGameServiceClient::OnInvitation(const xmpp::ReceivedInvitation& invitation) {
    // OnPresence recognises rooms by the conference domain, so a room elsewhere could be joined
    // but its presences would never be understood. An invitation from the player's own address is
    // dropped as well.
    if (xmpp::DomainPart(invitation.room) != ConferenceDomain() || invitation.inviter == mSelf) {
        Report("an invitation from " + invitation.inviter + " to " + invitation.room + " was dropped");
        return;
    }
    // The room's address doubles as the invitation's id, so a repeat for the same room is passed
    // over and the listener hears of it once.
    const bool known = std::any_of(mInvitations.begin(), mInvitations.end(),
                                   [&](const Invitation& kept) { return kept.id == invitation.room; });
    if (known) return;
    // New ones go to the back, so the front is the oldest. It makes way without word to the
    // listener, and accepting it later fails as unknown.
    if (mInvitations.size() >= MAX_INVITATIONS) mInvitations.erase(mInvitations.begin());
    Invitation received{invitation.room, invitation.inviter, xmpp::LocalPart(invitation.inviter), invitation.variant};
    mInvitations.push_back(received);
    Notify([received](Listener& listener) { listener.onInvitationReceived(received, false); });
}

void XmppGameServiceClient::OnDeclined(const std::string& from, const std::string& room) {
    // Decline changes the room and so stands last: it is reached only when this player is the
    // inviter and the refusal names the current room.
    if (!mRoom || mRoom->Jid() != room || mRoomKind != RoomKind::Inviter || !mRoom->Decline(from)) {
        Report("a refusal from " + from + " for " + room + ", which it was not invited to, was dropped");
        return;
    }
    // A copy, since FailRoomSetup below destroys the room. The unchecked `*declined` relies on
    // Find knowing whoever Decline has just accepted.
    const std::optional<Participant> declined = mRoom->Find(from);
    Publish();
    Notify([declined](Listener& listener) { listener.onParticipantLeft(*declined); });
    // One refusal ends the whole setup, even if others were invited too; onRoomConnected(false)
    // follows onParticipantLeft.
    FailRoomSetup(from + " declined the invitation");
}

void XmppGameServiceClient::OnText(const xmpp::ReceivedText& text, bool groupchat) {
    const std::string sender = xmpp::BareJid(text.sender);
    if (const std::string problem = xmpp::TextProblem(text.text); !problem.empty()) {
        Report("a match text from " + text.sender + " was dropped: " + problem);
        return;
    }
    // Counts only as a direct message, from a peer, naming the current room, after the room is
    // connected. The sender's bare address is what IsPeer and the callback use.
    if (groupchat || !mRoom || !mRoomConnected || text.room != mRoom->Jid() || !mRoom->IsPeer(sender)) {
        Report("a match text from " + text.sender + ", who is not a participant of the room, was dropped");
        return;
    }
    // The sender numbers its texts from 1 across all its peers, so one peer may see 1, 3, 5:
    // numbers must grow but may skip. With 3 as the last one, 5 is handed on and a second 3 or 5
    // is dropped. A new sender starts at 0, so 1 passes. A text numbered 0 bypasses the check.
    if (text.sequence != 0) {
        std::uint64_t& last = mTextsReceived[sender];
        if (text.sequence <= last) return;  // sent again after a dropped connection: already handed on
        last = text.sequence;
    }
    const std::vector<std::uint8_t> data(text.text.begin(), text.text.end());
    Notify([sender, data](Listener& listener) { listener.onRealTimeMessageReceived(true, sender, data); });
}

// --- rooms

void XmppGameServiceClient::createQuickGame(int minOpponents, int maxOpponents, int variant) {
    mConnection->Post([this, minOpponents, maxOpponents, variant] {
        // Checked before anything is given up: a refused call leaves the current room or queue
        // place as it was.
        if (!mConnection->SignedIn() || minOpponents != 1 || maxOpponents != 1 || variant < 0 ||
            variant > xmpp::MAX_VARIANT) {
            Report("a quick game needs a signed-in player, one opponent and a known variant");
            Notify([](Listener& listener) { listener.onRoomConnected(false); });
            return;
        }
        // Has to precede the next lines, because it clears mQueued and gives up an earlier place
        // in the queue.
        ForgetRoom(true);
        mQueued = true;
        mQueuedVariant = variant;
        const std::uint64_t generation = ++mRoomGeneration;
        mQueries->Queue(variant, [this, generation](const std::string& refusal) {
            // Too late if the player has left, entered something else or already been matched; the
            // refusal or progress would then be told about the wrong game.
            if (generation != mRoomGeneration || !mQueued) return;
            if (!refusal.empty()) {
                mQueued = false;
                Report("the game service did not queue this player: " + refusal);
                Notify([](Listener& listener) { listener.onRoomConnected(false); });
                return;
            }
            Notify([](Listener& listener) { listener.onRoomSetupProgress(0.0f); });
        });
    });
}

void XmppGameServiceClient::OnMatched(const xmpp::Matched& matched) {
    const bool listed = std::find(matched.players.begin(), matched.players.end(), mSelf) != matched.players.end();
    // Must fit what this player is waiting for: still queued, named among exactly two players, in
    // a room on the own conference domain, with the variant asked for. A dropped announcement
    // leaves the player queued.
    if (!mQueued || !listed || matched.players.size() != 2 || xmpp::DomainPart(matched.room) != ConferenceDomain() ||
        matched.variant != mQueuedVariant) {
        Report("a quick-match announcement for " + matched.room + " that this player did not wait for was dropped");
        return;
    }
    // Cleared first, since EnterRoom calls ForgetRoom(true), which would otherwise withdraw from a
    // queue that has already delivered.
    mQueued = false;
    EnterRoom(matched.room, matched.players, RoomKind::QuickMatch, matched.variant);
    // Read after EnterRoom, which raises it; an earlier value would make the time limit below do
    // nothing.
    const std::uint64_t generation = mRoomGeneration;
    mConnection->After(QUICK_MATCH_JOIN_TIME_LIMIT, [this, generation] {
        if (generation == mRoomGeneration && mRoom && !mRoomConnected) FailRoomSetup("the other player did not come");
    });
}

void XmppGameServiceClient::createWithInvitees(const std::vector<std::string>& inviteeIds, int variant) {
    mConnection->Post([this, inviteeIds, variant] {
        // all_of is true for an empty list, so that case has its own test. Each id must be a bare
        // address other than the player's.
        const bool valid =
            !inviteeIds.empty() && std::all_of(inviteeIds.begin(), inviteeIds.end(),
                                               [&](const auto& id) { return IsPlayerAddress(id) && id != mSelf; });
        if (!mConnection->SignedIn() || !valid || variant < 0 || variant > xmpp::MAX_VARIANT) {
            Report("an invitation needs a signed-in player, other players' addresses and a known variant");
            Notify([](Listener& listener) { listener.onRoomConnected(false); });
            return;
        }
        // Nobody is invited yet. Joining the unused name creates the room, and the invitations go
        // out once OnRoomCreated has set it up.
        EnterRoom(RandomRoomName() + "@" + ConferenceDomain(), inviteeIds, RoomKind::Inviter, variant);
    });
}

void XmppGameServiceClient::acceptInvitation(const std::string& invitationId) {
    mConnection->Post([this, invitationId] {
        const auto it = std::find_if(mInvitations.begin(), mInvitations.end(),
                                     [&](const Invitation& kept) { return kept.id == invitationId; });
        if (it == mInvitations.end() || !mConnection->SignedIn()) {
            Report("no waiting invitation " + invitationId + " to accept");
            Notify([](Listener& listener) { listener.onRoomConnected(false); });
            return;
        }
        // Copied because erase invalidates `it`. The invitation is used up here, whether or not
        // joining then works.
        const Invitation invitation = *it;
        mInvitations.erase(it);
        EnterRoom(invitation.id, {invitation.inviterId}, RoomKind::Invitee, invitation.variant);
    });
}

void XmppGameServiceClient::declineInvitation(const std::string& invitationId) {
    mConnection->Post([this, invitationId] {
        const auto it = std::find_if(mInvitations.begin(), mInvitations.end(),
                                     [&](const Invitation& kept) { return kept.id == invitationId; });
        if (it == mInvitations.end()) return;
        // Sent before the erase, as the message is built from the entry. An unknown id is passed
        // over without a callback.
        mConnection->Send(xmpp::DeclinedMessage(mConnection->Context(), it->inviterId, it->id));
        mInvitations.erase(it);
    });
}

void XmppGameServiceClient::EnterRoom(const std::string& room, std::vector<std::string> players, RoomKind kind,
                                      int variant) {
    // Both players of a quick match hear of the room at once. On a cluster two nodes would each create
    // it if both joined at once, leaving each player alone in a room of its own: the first in address
    // order creates it, the other joins a moment later.
    const bool joinsLater = kind == RoomKind::QuickMatch && !players.empty() &&
                            *std::min_element(players.begin(), players.end()) != mSelf;
    // Leaves the previous room or queue. `joinsLater` had to be settled above, as `players` is
    // moved into the new room below.
    ForgetRoom(true);
    ++mRoomGeneration;
    mRoom.emplace(room, mSelf, std::move(players));
    mRoomKind = kind;
    mRoomVariant = variant;
    mRoomConnected = false;
    mJoinAttemptsLeft = JOIN_ATTEMPTS;
    // Numbering starts afresh with each room, in both directions. Were the received numbers kept,
    // the first texts of a rematch, numbered 1, 2 and so on, would be taken for repeats and
    // dropped.
    mTextsSent = 0;
    mTextsReceived.clear();
    Publish();
    Notify([](Listener& listener) { listener.onRoomSetupProgress(0.0f); });
    if (joinsLater) JoinRoomLater();
    else JoinRoom();
}

void XmppGameServiceClient::JoinRoom() {
    // The first join counts too, so JOIN_ATTEMPTS is the total number of joins, not of repeats.
    --mJoinAttemptsLeft;
    mConnection->Send(mRoom->JoinPresence(mConnection->Context()));
}

void XmppGameServiceClient::JoinRoomLater() {
    const std::uint64_t generation = mRoomGeneration;
    mConnection->After(JOIN_RETRY_INTERVAL, [this, generation] {
        // The room may have been left, replaced or connected during the wait; the generation tells
        // a new room from the one the timer was set for.
        if (generation == mRoomGeneration && mRoom && !mRoomConnected) JoinRoom();
    });
}

// Takes one change at a time, in a fixed order: refusal, own entry, own exit, another's exit,
// arrivals. The caller has made sure that mRoom is set. FailRoomSetup and ForgetRoom destroy it,
// so those branches return straight away.
void XmppGameServiceClient::OnRoomPresence(StanzaView presence) {
    const xmpp::XmppRoom::Change change = mRoom->OnPresence(presence);
    if (!change.problem.empty()) Report(change.problem);
    if (!change.refused.empty()) {
        // A room its creator is still setting up turns others away for a moment.
        if (mJoinAttemptsLeft > 0 && !mRoomConnected && mRoomKind != RoomKind::Inviter) {
            JoinRoomLater();
        } else {
            FailRoomSetup("the room turned this player away: " + change.refused);
        }
        return;
    }
    if (change.selfJoined) {
        // An invitee should find the room there. If the join created it, the inviter's room is
        // gone and nobody would come.
        if (change.created && mRoomKind == RoomKind::Invitee) {
            FailRoomSetup("the inviter has left the room already");
            return;
        }
        // Concerns the inviter and the quick-match player who joined first. The room still has to
        // be configured, which goes on through iq replies while this method continues.
        if (change.created) OnRoomCreated();
    }
    // The server has already taken the player out, so no leave presence is sent. The peers and the
    // connected flag are read before ForgetRoom clears them.
    if (change.selfLeft) {
        const std::vector<std::string> peers = mRoom->PeerIds();
        const bool wasConnected = mRoomConnected;
        ForgetRoom(false);
        Publish();
        // Before the match this is a failed setup, reported once through onRoomConnected(false);
        // during it, the listener is told that the peers and the room are gone.
        if (!wasConnected) {
            Notify([](Listener& listener) { listener.onRoomConnected(false); });
            return;
        }
        if (!peers.empty()) Notify([peers](Listener& listener) { listener.onPeersDisconnected(peers); });
        Notify([](Listener& listener) { listener.onLeftRoom(); });
        return;
    }
    if (!change.left.empty()) {
        // Relies on the room still knowing a member who has left, as the result is used without a
        // check.
        const std::optional<Participant> left = mRoom->Find(change.left);
        Publish();
        Notify([left](Listener& listener) { listener.onParticipantLeft(*left); });
        // Before the match any departure ends the setup. Once connected, the room stays and only
        // this peer is reported as disconnected.
        if (!mRoomConnected) {
            FailRoomSetup(change.left + " left before the match");
            return;
        }
        const std::vector<std::string> ids{change.left};
        Notify([ids](Listener& listener) { listener.onPeersDisconnected(ids); });
        return;
    }
    // A presence that brought nobody new is no reason to bother the listener.
    if (!change.selfJoined && change.joined.empty()) return;
    Publish();
    // mRoomConnected is set once per room, so onRoomConnected(true) comes once even when more
    // presences follow. The second Publish lets a listener that asks isRoomConnected from the
    // callback get true.
    if (!mRoomConnected && mRoom->Complete()) {
        mRoomConnected = true;
        Publish();
        const std::vector<std::string> peers = mRoom->PeerIds();
        Notify([](Listener& listener) { listener.onRoomSetupProgress(100.0f); });
        Notify([](Listener& listener) { listener.onRoomConnected(true); });
        Notify([peers](Listener& listener) { listener.onPeersConnected(peers); });
    } else if (!mRoomConnected) {
        const float progress = mRoom->Progress();
        Notify([progress](Listener& listener) { listener.onRoomSetupProgress(progress); });
    }
}

void XmppGameServiceClient::OnRoomCreated() {
    // Members first: a player who came in before the room turned members-only must not be sent out.
    const std::uint64_t generation = mRoomGeneration;
    // Runs as a chain, each step started by the reply to the one before: member list,
    // configuration, then invitations. Invitations sent earlier could bring players to a room that
    // still turns them away. A null reply counts as a refusal at each step.
    mConnection->SendIq(mRoom->MembersIq(mConnection->Context()), [this, generation](StanzaView membersReply) {
        if (generation != mRoomGeneration || !mRoom) return;
        if (!membersReply || membersReply.Attribute("type") != "result") {
            FailRoomSetup("the other players could not be let into the new room");
            return;
        }
        mConnection->SendIq(mRoom->ConfigurationIq(mConnection->Context()), [this, generation](StanzaView reply) {
            if (generation != mRoomGeneration || !mRoom) return;
            if (!reply || reply.Attribute("type") != "result") {
                FailRoomSetup("the new room could not be configured");
                return;
            }
            // In a quick match the other player learned of the room from the service and needs no
            // invitation.
            if (mRoomKind != RoomKind::Inviter) return;
            for (const std::string& invitee : mRoom->Others())
                mConnection->Send(xmpp::InvitationMessage(mConnection->Context(), invitee, mRoom->Jid(), mRoomVariant));
        });
    });
}

// The common end of a setup that failed: leaves room and queue, publishes, then reports once.
// mRoom is empty afterwards, so a caller must not touch it again.
void XmppGameServiceClient::FailRoomSetup(const std::string& why) {
    Report("the room could not be set up: " + why);
    ForgetRoom(true);
    Publish();
    Notify([](Listener& listener) { listener.onRoomConnected(false); });
}

// Drops room and queue place alike, and is harmless when there is neither. It does not publish or
// notify; that is left to the caller, which knows what to tell.
void XmppGameServiceClient::ForgetRoom(bool tellServer) {
    if (mQueued && tellServer) mQueries->Unqueue();
    mQueued = false;
    // The presence is built from the room, so it goes out before the reset.
    if (mRoom && tellServer) mConnection->Send(mRoom->LeavePresence(mConnection->Context()));
    mRoom.reset();
    mRoomConnected = false;
    // Makes replies and timers still under way for the old room recognise that they are out of
    // date.
    ++mRoomGeneration;
}

void XmppGameServiceClient::leaveRoom() {
    mConnection->Post([this] {
        // onLeftRoom follows even if there was no room, so the caller can wait for it in any case.
        ForgetRoom(true);
        Publish();
        Notify([](Listener& listener) { listener.onLeftRoom(); });
    });
}

// --- match texts

void XmppGameServiceClient::sendMessageToAll(bool, const std::vector<std::uint8_t>& data) {
    mConnection->Post([this, data] {
        if (!mRoom || !mRoomConnected) {
            Report("a match text was dropped: no room is connected");
            return;
        }
        // One stanza per peer, each with a number of its own. The unnamed first parameter has no
        // effect: every text takes the same route.
        for (const std::string& peer : mRoom->PeerIds()) SendText(peer, data);
    });
}

void XmppGameServiceClient::sendMessage(bool, const std::string& participantId, const std::vector<std::uint8_t>& data) {
    mConnection->Post([this, participantId, data] {
        if (!mRoom || !mRoomConnected || !mRoom->IsPeer(participantId)) {
            Report("a match text for " + participantId + ", who is not a participant of the room, was dropped");
            return;
        }
        SendText(participantId, data);
    });
}

// Expects a connected room and a peer of it; both callers check that first.
void XmppGameServiceClient::SendText(const std::string& participantId, const std::vector<std::uint8_t>& data) {
    // The bytes travel as they are, inside XML, so data that TextProblem objects to is reported
    // and not sent. It uses up no number.
    const std::string text(data.begin(), data.end());
    if (const std::string problem = xmpp::TextProblem(text); !problem.empty()) {
        Report("a match text for " + participantId + " was not sent: " + problem);
        return;
    }
    // Counting before use makes the first number 1, which keeps clear of the 0 that OnText does
    // not check. The number is what permits AtLeastOnce: a repeat after a dropped connection is
    // recognised by the receiver.
    mConnection->Send(
        xmpp::TextMessage(mConnection->Context(), mRoom->AddressOf(participantId), mRoom->Jid(), text, ++mTextsSent),
        xmpp::XmppConnection::Delivery::AtLeastOnce);
}

// --- participants

std::optional<GameServiceClient::Participant> XmppGameServiceClient::getSelf() const {
    std::lock_guard lock(mSnapshotMutex);
    if (!mSnapshot.signedIn) return std::nullopt;
    // The room's own entry wins. Outside a room, or before the player shows up in it, an entry is
    // made up from the address, so a signed-in player always gets one.
    for (const Participant& participant : mSnapshot.connected) {
        if (participant.id == mSnapshot.self) return participant;
    }
    return Participant{mSnapshot.self, xmpp::LocalPart(mSnapshot.self), STATUS_JOINED};
}

std::vector<GameServiceClient::Participant> XmppGameServiceClient::getConnectedParticipants() const {
    std::lock_guard lock(mSnapshotMutex);
    return mSnapshot.connected;
}

std::optional<GameServiceClient::Participant> XmppGameServiceClient::getParticipant(
    const std::string& participantId) const {
    std::lock_guard lock(mSnapshotMutex);
    // Looks through the room's members, not just those connected.
    for (const Participant& participant : mSnapshot.members) {
        if (participant.id == participantId) return participant;
    }
    return std::nullopt;
}

bool XmppGameServiceClient::isRoomConnected() const {
    std::lock_guard lock(mSnapshotMutex);
    return mSnapshot.roomConnected;
}

// --- friends and invitations

void XmppGameServiceClient::loadFriends(std::function<void(bool success, std::vector<Friend> friends)> done) {
    mConnection->Post([this, done = std::move(done)] {
        // Asks the server each time and refreshes the kept roster with the answer. Without an
        // answer `done` gets false and an empty list, not the older roster.
        mConnection->SendIq(xmpp::XmppRoster::RequestIq(mConnection->Context()), [this, done](StanzaView reply) {
            const bool answered = reply && reply.Attribute("type") == "result";
            if (answered) mRoster.OnRoster(reply.Child("query", XMPP_NS_ROSTER));
            std::vector<Friend> friends = answered ? mRoster.Friends() : std::vector<Friend>();
            Complete([&] { done(answered, std::move(friends)); });
        });
    });
}

void XmppGameServiceClient::addFriend(const std::string& playerId, Completion done) {
    mConnection->Post([this, playerId, done = std::move(done)] {
        if (!IsPlayerAddress(playerId) || playerId == mSelf) {
            Report("a friend request for '" + playerId + "' was not sent: not another player's address");
            Complete([&] { done(false); });
            return;
        }
        mConnection->SendIq(
            xmpp::XmppRoster::AddIq(mConnection->Context(), playerId), [this, playerId, done](StanzaView reply) {
                const bool added = reply && reply.Attribute("type") == "result";
                if (added) {
                    // Asks for their presence and grants ours, so that their own request is answered at once.
                    xmpp_ctx_t* ctx = mConnection->Context();
                    // Sent once the roster entry is stored.
                    mConnection->Send(xmpp::XmppRoster::SubscriptionPresence(ctx, playerId, "subscribe"));
                    mConnection->Send(xmpp::XmppRoster::SubscriptionPresence(ctx, playerId, "subscribed"));
                }
                // True says that the entry was stored, not that the other player has agreed.
                Complete([&] { done(added); });
            });
    });
}

void XmppGameServiceClient::loadInvitations(
    std::function<void(bool success, std::vector<Invitation> invitations)> done) {
    mConnection->Post([this, done = std::move(done)] {
        const bool signedIn = mConnection->SignedIn();
        // Answered from the list kept here, without asking the server. It is copied, so the
        // waiting invitations stay.
        std::vector<Invitation> invitations = mInvitations;
        Complete([&] { done(signedIn, std::move(invitations)); });
    });
}

// --- achievements and leaderboards

void XmppGameServiceClient::incrementAchievement(const std::string& achievementId, int steps, Completion done) {
    mConnection->Post([this, achievementId, steps, done = std::move(done)] {
        // The count can only be raised; zero or less fails without a query.
        if (steps <= 0) {
            Complete([&] { done(false); });
            return;
        }
        mQueries->Increment(achievementId, steps, [this, done](bool success) { Complete([&] { done(success); }); });
    });
}

void XmppGameServiceClient::reportAchievementProgress(const std::string& achievementId, double percent,
                                                      Completion done) {
    mConnection->Post([this, achievementId, percent, done = std::move(done)] {
        // Written as a negation so that NaN, for which both comparisons are false, is refused too.
        if (!(percent >= 0.0 && percent <= 100.0)) {
            Complete([&] { done(false); });
            return;
        }
        // Full progress needs no step total, so it is unlocked without loading the list first.
        if (percent >= 100.0) {
            mQueries->Unlock(achievementId, [this, done](bool success) { Complete([&] { done(success); }); });
            return;
        }
        // The service counts steps: raise the count to the share of the total that `percent` stands for.
        mQueries->LoadAchievements(
            [this, achievementId, percent, done](bool loaded, std::vector<AchievementProgress> achievements) {
                const auto it = std::find_if(achievements.begin(), achievements.end(),
                                             [&](const AchievementProgress& a) { return a.id == achievementId; });
                // An id the service does not list has no total to work from, so it fails just like
                // a load that did not succeed.
                if (!loaded || it == achievements.end()) {
                    Complete([&] { done(false); });
                    return;
                }
                // Rounded down, so no step is credited before it is reached: 50 percent of 7 steps
                // is 3.5 and becomes 3. With 1 step counted so far, the increment below is 2.
                const int target = static_cast<int>(std::floor(percent / 100.0 * it->totalSteps));
                // Progress is not taken back; a lower or equal value counts as done without a
                // query.
                if (target <= it->currentSteps) {
                    Complete([&] { done(true); });
                    return;
                }
                mQueries->Increment(achievementId, target - it->currentSteps,
                                    [this, done](bool success) { Complete([&] { done(success); }); });
            });
    });
}

void XmppGameServiceClient::loadAchievements(std::function<void(bool success, std::vector<AchievementProgress>)> done) {
    mConnection->Post([this, done = std::move(done)] {
        mQueries->LoadAchievements([this, done](bool success, std::vector<AchievementProgress> achievements) {
            Complete([&] { done(success, std::move(achievements)); });
        });
    });
}

void XmppGameServiceClient::loadPlayerCenteredScores(const std::string& leaderboardId, int rows,
                                                     std::function<void(ScorePage page)> done) {
    mConnection->Post([this, leaderboardId, rows, done = std::move(done)] {
        // `true` asks for the rows around the player; loadTopScores passes false and is otherwise
        // the same. Rows are brought into range instead of refused, so 0 becomes 1.
        mQueries->LoadScores(leaderboardId, true, std::clamp(rows, 1, xmpp::MAX_SCORE_ROWS),
                             [this, done](ScorePage page) { Complete([&] { done(std::move(page)); }); });
    });
}

void XmppGameServiceClient::loadTopScores(const std::string& leaderboardId, int rows,
                                          std::function<void(ScorePage page)> done) {
    mConnection->Post([this, leaderboardId, rows, done = std::move(done)] {
        mQueries->LoadScores(leaderboardId, false, std::clamp(rows, 1, xmpp::MAX_SCORE_ROWS),
                             [this, done](ScorePage page) { Complete([&] { done(std::move(page)); }); });
    });
}

void XmppGameServiceClient::submitScore(const std::string& leaderboardId, std::int64_t score, Completion done) {
    mConnection->Post([this, leaderboardId, score, done = std::move(done)] {
        // Refused rather than clamped: a clamped score would be posted as one the player did not
        // reach.
        if (score < 0 || score > xmpp::MAX_SCORE) {
            Report("a score out of range was not posted: " + std::to_string(score));
            Complete([&] { done(false); });
            return;
        }
        mQueries->SubmitScore(leaderboardId, score, [this, done](bool success) { Complete([&] { done(success); }); });
    });
}

}  // namespace gsd
