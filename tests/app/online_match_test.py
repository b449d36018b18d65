#!/usr/bin/env python3
"""Two games meet online through the XMPP server and the game service that tools/with-online-server
started, and play through their consoles: one registers a new account, the other signs in again with the
account it kept; quick match pairs them, they chat both ways and play a whole match whose boards agree.
Then two others become friends; an invitation sent while the invitee is away waits in its inbox after it
signs in again and, accepted, brings both to the set-up; a declined invitation tells the inviter. Last, the
server is stopped mid-match: the match ends on both sides, and once it runs again both sign in again.

usage: online_match_test.py GAME GAMESERVICE; exit status 77 (skipped) when no online server is named in the environment."""

import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from lan_pair import Console, ConsoleError  # noqa: E402

SIGN_IN = "OnlineGamePanel/SignInPanel/Dialog/"
CHAT_LINES = "list ChatPanel/Panel/ScrollView/Viewport/Content"
FRIENDS = "OnlineGamePanel/FriendsPanel/Dialog/"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Games:
    """The game processes of one run, each with a data directory of its own; all go at the end."""

    def __init__(self, game, server_env):
        self.game = game
        self.dir = tempfile.mkdtemp(prefix="gsd-online-match-")
        self.env = dict(os.environ, **server_env)
        self.consoles = []

    def start(self, name):
        console = Console(name, [self.game, "--automation", "--headless", "--data-dir", os.path.join(self.dir, name)],
                          self.env, os.path.join(self.dir, name + ".log"))
        self.consoles.append(console)
        return console

    def stop(self, console):
        self.consoles.remove(console)
        status = console.quit()
        check(status == 0, f"{console.name} ended with status {status}: {console.log_tail()}")

    def step_until(self, condition, what, timeout=60.0):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise ConsoleError(f"waited {timeout} s in vain for {what}: " +
                                   "; ".join(f"{c.name}: {c.state()['online']}" for c in self.consoles))
            for console in self.consoles:
                console.expect("wait 0.05")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for console in self.consoles:
            console.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def online(console):
    return console.state()["online"]


def register(games, console, user):
    console.expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton")
    games.step_until(lambda: online(console)["menuOptions"] == ["SignInButton"], f"{console.name}'s sign-in button")
    console.expect("click OnlineGamePanel/MenuPanel/SignInButton")
    games.step_until(lambda: online(console)["signIn"]["shown"], f"{console.name}'s sign-in panel")
    console.expect(f"type {SIGN_IN}ServerInputField {os.environ['GSD_ONLINE_DOMAIN']}")
    console.expect(f"type {SIGN_IN}UserInputField {user}")
    console.expect(f"type {SIGN_IN}PasswordInputField pw-{user}-{os.getpid()}")
    console.expect(f"click {SIGN_IN}CreateAccountToggle")
    console.expect(f"click {SIGN_IN}Buttons/PositiveButton")
    games.step_until(lambda: online(console)["signedIn"] and online(console)["panel"] == "MenuPanel",
                     f"{console.name} signed in")


def befriend(games, console, other):
    console.expect("click OnlineGamePanel/MenuPanel/MiddlePanel/InviteFriendButton")
    games.step_until(lambda: online(console)["panel"] == "FriendsPanel", f"{console.name}'s friend picker")
    console.expect(f"type {FRIENDS}FriendIdInputField {other.name}@{os.environ['GSD_ONLINE_DOMAIN']}")
    console.expect(f"click {FRIENDS}AddFriendButton")
    games.step_until(lambda: f"Friend request sent to {other.name}@" in console.state()["toast"],
                     f"{console.name}'s friend request")
    console.expect(f"click {FRIENDS}Buttons/NegativeButton")


def invite(games, console, other):
    """Opens the friend picker until `other` is listed, and picks them."""
    console.expect("click OnlineGamePanel/MenuPanel/MiddlePanel/InviteFriendButton")
    rows = []
    games.step_until(lambda: rows.extend(r for r in online(console)["rows"] if r["text"] == other.name) or rows,
                     f"{other.name} among {console.name}'s friends")
    console.expect(f"click {FRIENDS}Friends/" + rows[0]["name"])


def chat_each_way(games, a, b):
    for sender, receiver in ((a, b), (b, a)):
        line = f"[{sender.name}]: hello from {sender.name}"
        sender.expect("click ChatPanel/ChatButton")
        sender.expect(f"type ChatPanel/Panel/Text hello from {sender.name}")
        sender.expect("click ChatPanel/Panel/SendButton")
        sender.expect("click ChatPanel/ChatButton")
        games.step_until(lambda: line in [row["text"] for row in receiver.expect(CHAT_LINES)["rows"]],
                         f"{sender.name}'s chat line")


def fire_if_my_turn(console, rng):
    state = console.state()
    if state["gameState"] != "Running" or not state["clickEnabled"] or state["currentPlayer"] != state["myPlayer"]:
        return
    grid = state["opponentGrid"]
    row, col = rng.choice([(r, c) for r in range(10) for c in range(10) if grid[r][c] == "0"])
    console.expect(f"fire {row} {col}")


ONLINE_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "online-server")


def stop_server():
    subprocess.run([ONLINE_SERVER, "stop", "--dir", os.environ["GSD_ONLINE_DIR"]], check=True,
                   stdout=subprocess.DEVNULL)


def start_server(gameservice):
    """Starts the stopped server again on the same client port, its accounts kept."""
    spare = [socket.socket() for _ in range(2)]
    for sock in spare:
        sock.bind(("127.0.0.1", 0))
    s2s, component = (sock.getsockname()[1] for sock in spare)
    for sock in spare:
        sock.close()
    subprocess.run([ONLINE_SERVER, "start", "--dir", os.environ["GSD_ONLINE_DIR"], "--domain",
                    os.environ["GSD_ONLINE_DOMAIN"], "--c2s-port", os.environ["GSD_ONLINE_PORT"], "--s2s-port",
                    str(s2s), "--component-port", str(component), "--gameservice=" + gameservice],
                   check=True, stdout=subprocess.DEVNULL)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not os.environ.get("GSD_ONLINE_DOMAIN"):
        print("no online server: run this through tools/with-online-server --gameservice", file=sys.stderr)
        sys.exit(77)
    server_env = {
        "GSD_SETTING_ONLINE_DOMAIN": os.environ["GSD_ONLINE_DOMAIN"],
        "GSD_SETTING_ONLINE_SERVER_HOST": os.environ["GSD_ONLINE_HOST"],
        "GSD_SETTING_ONLINE_SERVER_PORT": os.environ["GSD_ONLINE_PORT"],
        "GSD_SETTING_ONLINE_CA_FILE": os.environ["GSD_ONLINE_CA_FILE"],
    }
    suffix = str(os.getpid())
    rng = random.Random(1)
    with Games(sys.argv[1], server_env) as games:
        alice = games.start("alice" + suffix)
        bob = games.start("bob" + suffix)
        register(games, alice, alice.name)
        register(games, bob, bob.name)
        # Bob's next game signs in by itself with the account it kept.
        games.stop(bob)
        bob = games.start(bob.name)
        games.step_until(lambda: online(bob)["signedIn"], "bob signed in again without the panel")

        bob.expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton")
        games.step_until(lambda: "QuickGameButton" in online(bob)["menuOptions"], "bob's online menu")
        for console in (alice, bob):
            console.expect("click OnlineGamePanel/MenuPanel/MiddlePanel/QuickGameButton")
        games.step_until(lambda: all(c.state()["gameState"] == "Setup" for c in (alice, bob)), "both set-ups")
        for console in (alice, bob):
            console.expect("press Random")
            console.expect("press Ready")
        games.step_until(lambda: all(c.state()["gameState"] == "Running" for c in (alice, bob)), "both matches")
        chat_each_way(games, alice, bob)

        def ended():
            for console in (alice, bob):
                fire_if_my_turn(console, rng)
            return all(c.state()["gameState"] == "Ended" for c in (alice, bob))

        games.step_until(ended, "the end of the match", timeout=300)
        a, b = alice.state(), bob.state()
        check(a["myGrid"] == b["opponentGrid"] and a["opponentGrid"] == b["myGrid"], "the boards agree")
        check(a["gameResult"] != b["gameResult"], "one wins, the other loses")
        games.stop(alice)
        games.stop(bob)

        carol = games.start("carol" + suffix)
        dave = games.start("dave" + suffix)
        register(games, carol, carol.name)
        register(games, dave, dave.name)
        befriend(games, carol, dave)
        befriend(games, dave, carol)
        games.stop(dave)
        invite(games, carol, dave)
        games.step_until(lambda: online(carol)["panel"] == "WaitingRoomPanel", "carol's waiting room")
        dave = games.start(dave.name)
        # The server hands over what it kept once dave is online again: the invitation is announced.
        games.step_until(lambda: carol.name in online(dave)["invitation"], "carol's invitation announced to dave")
        dave.expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton")
        games.step_until(lambda: "InvitationsButton" in online(dave)["menuOptions"], "dave's online menu")
        dave.expect("click OnlineGamePanel/MenuPanel/MiddlePanel/InvitationsButton")
        rows = []
        games.step_until(lambda: rows.extend(r for r in online(dave)["rows"] if carol.name in r["text"]) or rows,
                         "carol's invitation in dave's inbox")
        dave.expect("click OnlineGamePanel/InvitationsPanel/Dialog/Invitations/" + rows[0]["name"])
        games.step_until(lambda: all(c.state()["gameState"] == "Setup" for c in (carol, dave)),
                         "both set-ups of the invitation")
        games.stop(dave)
        games.stop(carol)

        erin = games.start("erin" + suffix)
        frank = games.start("frank" + suffix)
        register(games, erin, erin.name)
        register(games, frank, frank.name)
        befriend(games, erin, frank)
        befriend(games, frank, erin)
        invite(games, erin, frank)
        games.step_until(lambda: online(erin)["panel"] == "WaitingRoomPanel", "erin's waiting room")
        games.step_until(lambda: online(frank)["invitation"] != "", "the invitation dialog of frank")
        frank.expect("click OnlineGameInvitationPanel/Dialog/Buttons/NegativeButton")
        games.step_until(lambda: online(erin)["panel"] == "MenuPanel", "erin told of the refusal, out of the room")
        check(all(c.state()["gameState"] == "Menu" for c in (erin, frank)), "neither is in a match")
        games.stop(frank)
        games.stop(erin)

        ivan = games.start("ivan" + suffix)
        judy = games.start("judy" + suffix)
        for console in (ivan, judy):
            register(games, console, console.name)
            console.expect("click OnlineGamePanel/MenuPanel/MiddlePanel/QuickGameButton")
        games.step_until(lambda: all(c.state()["gameState"] == "Setup" for c in (ivan, judy)), "ivan's and judy's set-ups")
        for console in (ivan, judy):
            console.expect("press Random")
            console.expect("press Ready")
        games.step_until(lambda: all(c.state()["gameState"] == "Running" for c in (ivan, judy)), "their match")
        stop_server()
        games.step_until(lambda: all(c.state()["gameState"] != "Running" and not online(c)["signedIn"]
                                     for c in (ivan, judy)), "the match ended and both signed out", timeout=90)
        start_server(sys.argv[2])
        for console in (ivan, judy):
            check(online(console)["shown"], f"{console.name} is back on the online screen")
            games.step_until(lambda: online(console)["menuOptions"] == ["SignInButton"], f"{console.name}'s sign-in")
            console.expect("click OnlineGamePanel/MenuPanel/SignInButton")
        games.step_until(lambda: all(online(c)["signedIn"] for c in (ivan, judy)), "both signed in again")
        games.stop(judy)
        games.stop(ivan)
    print("online match: registered, signed in again, quick match, chat both ways, whole match, boards equal; "
          "an invitation kept while away accepted from the inbox; a declined one told to the inviter; "
          "a stopped server ended the match and both signed in again once it was back")


if __name__ == "__main__":
    main()
