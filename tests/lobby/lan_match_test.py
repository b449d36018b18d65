#!/usr/bin/env python3
"""Two games in two network namespaces meet through the Wi-Fi lobby over a veth link and play through
their consoles: a whole match with chat, a rematch and a leave; either player leaving the set-up or the match; a match
whose link goes down, and one whose link goes silent.

usage: lan_match_test.py GAME [SCENARIO...]; exit status 77 (skipped) without root or `ip netns`."""

import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from lan_pair import LanPair  # noqa: E402
from match_steps import (chat_each_way, check, finish, fire_if_my_turn, names, place_and_ready,  # noqa: E402
                         play_to_the_end, run_scenarios, running, watch_toasts)

HOST_DIALOG = "WifiP2pPanel/HostPanel/Dialog/"


def meet(pair):
    """The host hosts; the guest searches, finds it by name, taps it; both reach the set-up."""
    host, guest = pair.consoles
    host.expect("click MainMenuPanel/Menu/Multiplayer/WifiButton")
    host.expect("click WifiP2pPanel/Menu/HostButton")
    pair.step_until(lambda: host.state()["lobby"]["title"] == "Waiting for players...", "the host's group")
    guest.expect("click MainMenuPanel/Menu/Multiplayer/WifiButton")
    guest.expect("click WifiP2pPanel/Menu/ClientButton")
    found = []
    pair.step_until(lambda: found.extend(r for r in guest.state()["lobby"]["rows"] if r["text"] == host.name) or found,
                    "the host by name in the guest's list")
    guest.expect("click WifiP2pPanel/ScanPanel/Dialog/FoundDevices/" + found[0]["name"])
    pair.step_until(lambda: guest.state()["lobby"]["subPanel"] == "ClientPanel", "the guest's waiting panel")
    pair.step_until(lambda: names(host.state()["lobby"]["rows"]) == [guest.name], "the guest in the host's list")
    host.expect("click " + HOST_DIALOG + "Buttons/PositiveButton")
    pair.step_until(lambda: all(c.state()["activePanel"] == "MultiplayerGameSetupPanel" for c in pair.consoles),
                    "both set-up screens")


def rematch(pair, rng):
    host, guest = pair.consoles
    host.expect("press Rematch")
    pair.step_until(lambda: f"{host.name} wants rematch" in str(guest.state()), "the guest told of the rematch")
    guest.expect("press Rematch")
    pair.step_until(lambda: all(running(c.state()) for c in pair.consoles), "the rematch")
    check(all(row == "0" * 10 for row in host.state()["myGrid"]), "a rematch starts on fresh boards")
    play_to_the_end(pair, rng)


def leave_and_tell(pair):
    """The guest leaves the result; the host, told, keeps its result, now without a rematch, until it
    leaves too."""
    host, guest = pair.consoles
    guest.expect("press Back to menu")
    watch_toasts(pair, host, lambda state, toasts: f"{guest.name} has left" in toasts, "the host told")
    pair.step_until(lambda: guest.state()["activePanel"] == "WifiP2pPanel", "the guest's lobby")
    result = host.state()
    check(result["gameState"] == "Ended" and "Back to menu" in result["guiTexts"] and
          "Rematch" not in result["guiTexts"], f"the host's result without a rematch: {result['guiTexts']}")
    host.expect("press Back to menu")
    pair.step_until(lambda: all(c.state()["activePanel"] == "WifiP2pPanel" for c in pair.consoles), "both lobbies")


def no_set_up_drawn(state):
    return "Random" not in state["guiTexts"] and "Ready" not in state["guiTexts"]


def one_leaves(game, leaver, in_match):
    """One player quits the set-up or the running match: the other is told and is back in its
    lobby, nothing of the match behind it."""
    with LanPair(game) as pair:
        meet(pair)
        if in_match:
            place_and_ready(pair)
        gone, other = pair.consoles[leaver], pair.consoles[1 - leaver]
        gone.expect("key back")
        gone.expect("click QuitToMainMenuPanel/Dialog/Buttons/PositiveButton")
        watch_toasts(pair, other,
                     lambda state, toasts: f"{gone.name} has left" in toasts and state["activePanel"] == "WifiP2pPanel"
                     and state["match"]["state"] == "StandBy", f"{other.name} told, in its lobby")
        for _ in range(20):
            other.expect("wait 0.1")
        for console in pair.consoles:
            state = console.state()
            check(state["activePanel"] == "WifiP2pPanel" and state["gameState"] != "Running" and
                  no_set_up_drawn(state), f"{console.name}'s lobby alone: {state}")
        finish(pair)


def whole_match(game):
    rng = random.Random(1)
    with LanPair(game) as pair:
        meet(pair)
        chat_each_way(pair)
        place_and_ready(pair)
        play_to_the_end(pair, rng)
        rematch(pair, rng)
        leave_and_tell(pair)
        finish(pair)


def start_and_cut(pair, rng, cut):
    meet(pair)
    place_and_ready(pair)
    shots = []

    def six_shots():
        shots.extend(c.name for c in pair.consoles if fire_if_my_turn(c, rng))
        return len(shots) >= 6

    pair.step_until(six_shots, "six shots")
    cut()
    for _ in range(3):  # shots the other side never hears
        for console in pair.consoles:
            fire_if_my_turn(console, rng)


def cut_link(game):
    """The veth goes down mid-match: to each side its network has gone, so each leaves the match for
    the main menu saying so; neither crashes nor hangs."""
    with LanPair(game) as pair:
        start_and_cut(pair, random.Random(2), lambda: pair.cut(0))
        for console in pair.consoles:
            watch_toasts(pair, console, lambda state, toasts: "Wi-Fi disabled" in toasts and
                         state["activePanel"] == "MainMenuPanel" and state["match"]["state"] == "StandBy",
                         f"{console.name} back on the main menu, told", timeout=60)
        finish(pair)


def silent_link(game):
    """The link stays up but carries nothing: whoever waits for a confirmation shows the
    connection-problem dialog, then the transport finds the peer gone and both matches end."""
    with LanPair(game) as pair:
        start_and_cut(pair, random.Random(3), pair.silence)
        problems = set()

        def over(console):
            state = console.state()
            if state["match"]["connectionProblem"]:
                problems.add(console.name)
            return state["match"]["state"] == "StandBy" and state["activePanel"] in ("WifiP2pPanel", "MainMenuPanel")

        pair.step_until(lambda: all([over(c) for c in pair.consoles]), "both matches over", timeout=120)
        check(problems, "the connection-problem dialog showed while a text waited for its confirmation")
        finish(pair)


SCENARIOS = {
    "whole_match": whole_match,
    "host_leaves_set_up": lambda game: one_leaves(game, 0, False),
    "host_leaves_match": lambda game: one_leaves(game, 0, True),
    "guest_leaves_set_up": lambda game: one_leaves(game, 1, False),
    "guest_leaves_match": lambda game: one_leaves(game, 1, True),
    "cut_link": cut_link,
    "silent_link": silent_link,
}


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    reason = LanPair.unavailable()
    if reason:
        print("skipped: " + reason)
        return 77
    return run_scenarios(SCENARIOS, sys.argv[1], sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
