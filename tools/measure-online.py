#!/usr/bin/env python3
"""Measures online play through a throw-away Prosody and the game service on loopback (it runs itself
under tools/with-online-server, with the game service built beside GAME): two headless games sign in,
meet by quick match and play; each shot is timed from the tap's lift on one game to the square changing
on the other, that game stepped at 60 frames a second in real time.

usage: tools/measure-online.py [path/to/gridstrikeduels] [--shots N]
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lobby"))
from match_steps import place_and_ready  # noqa: E402
from online_players import OnlinePlayers, OnlineServer  # noqa: E402
from shot_timing import describe_shots, shot_latency  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game", nargs="?", default="build/release/app/gridstrikeduels")
    parser.add_argument("--shots", type=int, default=40)
    args = parser.parse_args()
    reason = OnlineServer.run_under_server(args.game)
    if reason:
        sys.exit("measure-online: " + reason)
    with OnlinePlayers(args.game, OnlineServer()) as players:
        for name in ("ann", "bob"):
            console = players.start(name)
            players.open_online_screen(console)
            players.sign_in(console, create_account=True)
        players.quick_match()
        place_and_ready(players)
        frames, millis = shot_latency(players, args.shots, random.Random(5))
        for console in list(players.consoles):
            players.stop(console)
    print("through Prosody and back out on loopback, TLS on both legs; " + describe_shots(frames, millis))


if __name__ == "__main__":
    main()
