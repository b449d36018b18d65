#!/usr/bin/env python3
"""Two games meet online through the XMPP server and the game service that tools/with-online-server
started, and play through their consoles: one registers a new account, the other signs in again with the
account it kept; quick match pairs them, they chat both ways and play a whole match whose boards agree.

usage: online_match_test.py GAME; exit status 77 (skipped) when no online server is named in the environment."""

import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from lan_pair import Console, ConsoleError  # noqa: E402

SIGN_IN = "OnlineGamePanel/SignInPanel/Dialog/"
CHAT_LINES = "list ChatPanel/Panel/ScrollView/Viewport/Content"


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


def main():
    if len(sys.argv) != 2:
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
    print("online match: registered, signed in again, quick match, chat both ways, whole match, boards equal")


if __name__ == "__main__":
    main()
