#!/usr/bin/env python3
"""Measures the local-network game over a veth link between two network namespaces (needs root):
the latency from a shot pressed on one game to the square changing on the other, and the CPU of an
idle lobby, a search and a waiting host, each run in real time in its window (needs a display: run
under xvfb-run -s "-screen 0 1920x1920x24").

usage: tools/measure-lan.py [path/to/gridstrikeduels] [--shots N]
"""
import argparse
import os
import random
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lan_pair import LanPair  # noqa: E402
from shot_timing import describe_shots, shot_latency  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def meet(pair):
    host, guest = pair.consoles
    host.expect("click MainMenuPanel/Menu/Multiplayer/WifiButton")
    host.expect("click WifiP2pPanel/Menu/HostButton")
    guest.expect("click MainMenuPanel/Menu/Multiplayer/WifiButton")
    guest.expect("click WifiP2pPanel/Menu/ClientButton")
    found = []
    pair.step_until(lambda: found.extend(r for r in guest.state()["lobby"]["rows"] if r["text"] == host.name) or found,
                    "the host in the guest's list")
    guest.expect("click WifiP2pPanel/ScanPanel/Dialog/FoundDevices/" + found[0]["name"])
    pair.step_until(lambda: [r["text"] for r in host.state()["lobby"]["rows"]] == [guest.name], "the guest")
    host.expect("click WifiP2pPanel/HostPanel/Dialog/Buttons/PositiveButton")
    pair.step_until(lambda: all(c.state()["activePanel"] == "MultiplayerGameSetupPanel" for c in pair.consoles),
                    "both set-ups")
    for console in pair.consoles:
        console.expect("press Random")
        console.expect("press Ready")
    pair.step_until(lambda: all(c.state()["gameState"] == "Running" for c in pair.consoles), "the match")


ECHO = """import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], 28999))
for _ in range(int(sys.argv[2])):
    s.sendto(*s.recvfrom(64))
"""

PROBE = """import socket, statistics, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(2)
times = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    s.sendto(b"x", (sys.argv[1], 28999))
    s.recvfrom(64)
    times.append(time.perf_counter() - start)
print(statistics.median(times) * 1000)
"""


def round_trip_ms(pair, count=50):
    """Median round trip of a UDP datagram over the link, echoed in the other namespace."""
    echo = subprocess.Popen(["ip", "netns", "exec", pair.namespaces[1], sys.executable, "-c", ECHO,
                             pair.addresses[1], str(count)])
    try:
        time.sleep(0.3)
        probe = subprocess.run(["ip", "netns", "exec", pair.namespaces[0], sys.executable, "-c", PROBE,
                                pair.addresses[1], str(count)], capture_output=True, text=True, timeout=30)
        return float(probe.stdout) if probe.returncode == 0 else float("nan")
    finally:
        echo.kill()
        echo.wait()


def idle_cpu(game, seconds=10.0):
    """CPU share of one core of each game, both in real time in their windows: the guest on the
    lobby's menu, then searching; the host waiting for players, then with the guest joined."""
    figures = {}
    with LanPair(game, extra_args=["--size", "540x960"], headless=False) as pair:
        host, guest = pair.consoles

        def measure(label_host, label_guest):
            failures = []

            def live(console):
                try:
                    console.expect(f"live {seconds + 1.0}", seconds + 30.0)
                except Exception as error:  # noqa: BLE001 - reported below, on the main thread
                    failures.append(error)

            runs = [threading.Thread(target=live, args=(c,)) for c in pair.consoles]
            for run in runs:
                run.start()
            time.sleep(0.5)  # past the first frames of the run
            before = [cpu_seconds(c.process.pid) for c in pair.consoles]
            time.sleep(seconds)
            after = [cpu_seconds(c.process.pid) for c in pair.consoles]
            for run in runs:
                run.join()
            if failures:
                raise failures[0]
            figures[label_host] = (after[0] - before[0]) / seconds
            figures[label_guest] = (after[1] - before[1]) / seconds

        host.expect("click MainMenuPanel/Menu/Multiplayer/WifiButton")
        guest.expect("click MainMenuPanel/Menu/Multiplayer/WifiButton")
        host.expect("click WifiP2pPanel/Menu/HostButton")
        measure("host waiting for players", "lobby, menu alone")
        guest.expect("click WifiP2pPanel/Menu/ClientButton")
        measure("host waiting for players, searched", "lobby, searching")
        found = []
        pair.step_until(lambda: found.extend(r for r in guest.state()["lobby"]["rows"]) or found, "the host")
        guest.expect("click WifiP2pPanel/ScanPanel/Dialog/FoundDevices/" + found[0]["name"])
        pair.step_until(lambda: guest.state()["lobby"]["subPanel"] == "ClientPanel", "joined")
        measure("host with a player joined", "guest waiting for the host's start")
        for console in pair.consoles:
            console.quit()
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game", nargs="?", default="build/release/app/gridstrikeduels")
    parser.add_argument("--shots", type=int, default=40)
    args = parser.parse_args()
    reason = LanPair.unavailable()
    if reason:
        sys.exit("measure-lan: " + reason)
    with LanPair(args.game) as pair:
        meet(pair)
        rtt = round_trip_ms(pair)
        frames, millis = shot_latency(pair, args.shots, random.Random(5))
        for console in pair.consoles:
            console.quit()
    print(f"veth round trip (UDP echo, median): {rtt:.3f} ms")
    print(describe_shots(frames, millis))
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: the idle figures need the window (xvfb-run)")
        return
    for label, share in idle_cpu(args.game).items():
        print(f"idle, {label}: {share * 100:.2f} % of one core")


if __name__ == "__main__":
    main()
