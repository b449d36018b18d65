#!/usr/bin/env python3
"""Two headless games play online through a real Prosody and the game service, driven through their
consoles: a quick match to the end with chat, then the winner's score and achievements on their screens;
an invitation sent while the invitee is offline, waiting in its inbox; a declined invitation; the server
killed mid-match and started again.

usage: online_match_test.py GAME [SCENARIO...]; it runs itself under tools/with-online-server with the
game service built beside GAME; exit status 77 (skipped) without prosody."""

import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from match_steps import (chat_each_way, check, fire_if_my_turn, open_squares, place_and_ready,  # noqa: E402
                         play_to_the_end, run_scenarios, ship_squares, watch_toasts)
from online_players import MENU, OnlinePlayers, OnlineServer  # noqa: E402

INVITATION_DIALOG = "OnlineGameInvitationPanel/Dialog/Buttons/"
FAILED_TO_CREATE = "Failed to create a game"


def win_quickly(players, winner, rng):
    """Quick match, chat, fleets; the winner aims at the enemy's ships, the other anywhere."""
    players.quick_match()
    chat_each_way(players)
    place_and_ready(players)
    aims = tuple(ship_squares if c is winner else open_squares for c in players.consoles)
    a, b = play_to_the_end(players, rng, aims, timeout=120)
    check((a if players.consoles[0] is winner else b)["gameResult"] == "Win", "the aiming player wins")


def leaderboard_with(players, console, entry):
    """The multiplayer leaderboard, tapped again until its rows hold `entry` (rank, name, score): the
    score goes up once the service has told the old one."""
    console.expect(f"click {MENU}BottomPanel/LeaderboardButton")

    def shown():
        board = console.state()["leaderboard"]
        if board["ownRank"] == "Loading...":
            return False
        rows = [(r["Rank"], r["Name"], r["Score"]) for r in board["rows"]]
        if board["leaderboard"] == "leaderboard_multiplayer" and entry in rows:
            return True
        console.expect("click LeaderboardPanel/Boards/MultiplayerButton")  # loaded (again)
        return False

    players.step_until(shown, f"{entry} on {console.name}'s leaderboard", step="wait 0.2")
    return console.state()["leaderboard"]


def achievements_of(players, console):
    console.expect(f"click {MENU}BottomPanel/AchievementsButton")
    players.step_until(lambda: console.state()["achievements"]["rows"], f"{console.name}'s achievements")
    return console.state()["achievements"]


def quick_match_to_the_end(game):
    """ann registers on the sign-in panel, bob signs in with an account made beforehand; quick match
    pairs them, they chat, ann wins; her leaderboard entry and achievements show on her screens."""
    server = OnlineServer()
    with OnlinePlayers(game, server) as players:
        players.register("bob")
        ann, bob = players.start("ann"), players.start("bob")
        players.open_online_screen(ann)
        players.sign_in(ann, create_account=True)
        players.open_online_screen(bob)
        players.sign_in(bob)
        win_quickly(players, ann, random.Random(1))

        for console in (ann, bob):
            console.expect("press Back to menu")
        players.step_until(lambda: all(players.on_menu(c) for c in players.consoles), "both online menus")
        board = leaderboard_with(players, ann, ("1", "ann", "1"))
        check([r["Name"] for r in board["rows"]] == ["ann"], f"bob, who lost, has no entry: {board}")
        check(board["ownRank"] == "Your rank: <b>#1</b> with <b>1</b> points", f"ann's own rank: {board}")
        ann.expect("key back")
        players.step_until(lambda: players.on_menu(ann), "ann's online menu")

        shown = achievements_of(players, ann)
        rows = {r["name"]: r for r in shown["rows"]}
        check(rows["Admiral of the fleet"]["progress"] == "1 / 10", f"one win of ten: {shown}")
        check(rows["Admiral"]["unlocked"], f"every shot of hers a hit: {shown}")
        destroyed = int(rows["Destroyer"]["progress"].split(" / ")[0])
        check(destroyed >= 6, f"the six ships she sank: {shown}")
        for console in list(players.consoles):
            players.stop(console)


def befriend(players, a, b):
    """Each adds the other on the friend picker, then leaves it."""
    for console, friend in ((a, b), (b, a)):
        players.add_friend(console, friend.name)
        console.expect("key back")
        players.step_until(lambda: players.on_menu(console), f"{console.name}'s online menu")


def invite(players, inviter, invitee_name):
    """Through the friend picker, tapping the invitee's row."""
    inviter.expect(f"click {MENU}MiddlePanel/InviteFriendButton")
    rows = []
    players.step_until(lambda: rows.extend(r for r in players.online(inviter)["rows"]
                                           if r["text"] == invitee_name) or rows,
                       f"{invitee_name} among {inviter.name}'s friends")
    inviter.expect(f"click OnlineGamePanel/FriendsPanel/Dialog/Friends/{rows[0]['name']}")


def invitation_while_offline(game):
    """dee is offline when cid invites him; started again he signs in by himself, finds the invitation
    in his inbox and accepts it there: both reach the set-up. Then dee declines cid's next invitation,
    and cid is told."""
    server = OnlineServer()
    with OnlinePlayers(game, server) as players:
        cid, dee = players.start("cid"), players.start("dee")
        for console in (cid, dee):
            players.open_online_screen(console)
            players.sign_in(console, create_account=True)
        befriend(players, cid, dee)
        players.stop(dee)

        invite(players, cid, "dee")
        players.step_until(lambda: players.online(cid)["panel"] == "WaitingRoomPanel", "cid's waiting room")
        dee = players.start("dee")
        players.step_until(lambda: players.online(dee)["signedIn"], "dee signed in by himself")
        players.open_online_screen(dee)
        players.wait_signed_in(dee)
        dee.expect(f"click {MENU}MiddlePanel/InvitationsButton")
        players.step_until(lambda: players.online(dee)["rows"], "dee's inbox filled")
        inbox = players.online(dee)
        check([r["text"] for r in inbox["rows"]] == ["From <b>cid</b>"], f"cid's invitation in the inbox: {inbox}")
        dee.expect(f"click OnlineGamePanel/InvitationsPanel/Dialog/Invitations/{inbox['rows'][0]['name']}")
        players.step_until(lambda: all(players.in_set_up(c) for c in players.consoles), "both in the match set-up")

        for console in players.consoles:
            console.expect("key back")
            console.expect("click QuitToMainMenuPanel/Dialog/Buttons/PositiveButton")
        players.step_until(lambda: all(c.state()["match"]["state"] == "StandBy" for c in players.consoles),
                           "both out of the match")
        for console in players.consoles:
            if not players.online(console)["shown"]:
                players.open_online_screen(console)
        players.step_until(lambda: all(players.on_menu(c) for c in players.consoles), "both online menus")

        invite(players, cid, "dee")
        players.step_until(lambda: players.online(dee)["invitation"] == "Invitation received from <b>cid</b>",
                           "the invitation's dialog on dee's screen")
        dee.expect(f"click {INVITATION_DIALOG}NegativeButton")
        watch_toasts(players, cid, lambda state, toasts: FAILED_TO_CREATE in toasts and players.on_menu(cid) and
                     state["match"]["state"] == "StandBy", "cid told of the decline, back on his menu")
        check(players.on_menu(dee) and players.online(dee)["invitation"] == "", "dee stays on his menu")
        for console in list(players.consoles):
            players.stop(console)


def server_killed_mid_match(game):
    """Prosody dies mid-match: whoever waits for a confirmation shows the connection-problem dialog; the
    connection cannot be resumed, so each is told the other has left and is back on the online screen,
    signed out, within a bounded time. Started again on the same ports, both sign in again and the game
    service pairs them again."""
    server = OnlineServer()
    with OnlinePlayers(game, server) as players:
        for name in ("eve", "fay"):
            console = players.start(name)
            players.open_online_screen(console)
            players.sign_in(console, create_account=True)
        players.quick_match()
        place_and_ready(players)
        rng = random.Random(3)
        shots = []
        players.step_until(lambda: shots.extend(c.name for c in players.consoles if fire_if_my_turn(c, rng)) or
                           len(shots) >= 4, "four shots")

        server.kill()
        killed = time.monotonic()
        problems, told = set(), {c.name: set() for c in players.consoles}

        def over(console):
            fire_if_my_turn(console, rng)  # a shot that waits for its confirmation in vain
            state = console.state()
            told[console.name].add(state["toast"])
            if state["match"]["connectionProblem"]:
                problems.add(console.name)
            online = state["online"]
            return (state["match"]["state"] == "StandBy" and online["shown"] and online["panel"] == "MenuPanel"
                    and online["menuOptions"] == ["SignInButton"])

        # Game time runs ahead of the clock here, so that the wait for a confirmation runs out first.
        players.step_until(lambda: all([over(c) for c in players.consoles]), "both out of the match, signed out",
                           timeout=30, step="wait 0.25")
        print(f"  both out of the match, signed out, {time.monotonic() - killed:.1f} s after the kill")
        a, b = players.consoles
        check(f"{b.name} has left" in told[a.name] and f"{a.name} has left" in told[b.name],
              f"each told the other has left: {told}")
        check(problems, "the connection-problem dialog showed while a shot waited for its confirmation")
        check(all(c.state()["gameState"] == "Menu" for c in players.consoles), "no board left behind")

        server.restart()
        for console in players.consoles:
            console.expect(f"click {MENU}SignInButton")  # the account kept from the first time
            players.wait_signed_in(console)
        players.quick_match()
        for console in list(players.consoles):
            players.stop(console)


SCENARIOS = {
    "quick_match_to_the_end": quick_match_to_the_end,
    "invitation_while_offline": invitation_while_offline,
    "server_killed_mid_match": server_killed_mid_match,
}


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    reason = OnlineServer.run_under_server(sys.argv[1])
    if reason:
        print("skipped: " + reason)
        return 77
    return run_scenarios(SCENARIOS, sys.argv[1], sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
