#!/usr/bin/env python3
"""Measures the built game: CPU per frame of a running match and of a won result with its fireworks,
CPU while idle on the menu, time from start to the first frame, and peak memory. Needs a display for the window figures (run it under
Xvfb on a machine without one: xvfb-run -s "-screen 0 1920x1920x24" tools/measure.py).
With the bare window program (bench/bare_window.cpp, built with the benchmarks) beside the game's build it also
holds the game against it: a repainted match frame, start to exit and peak memory as ratios, and a 3-second drag
of a ship in the set-up, all for each renderer (SDL_RENDER_DRIVER).

usage: tools/measure.py [path/to/gridstrikeduels [path/to/gsd_bare_window]]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/release/app/gridstrikeduels"
BARE = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(BINARY), "..", "bench", "gsd_bare_window")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def peak_memory_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Game:
    def __init__(self, *args):
        self.data = tempfile.TemporaryDirectory()
        self.started = time.monotonic()
        self.process = subprocess.Popen([BINARY, *args, "--data-dir", self.data.name, "--seed", "7"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        if not answer.get("ok"):
            raise RuntimeError(f"{command}: {answer}")
        return answer

    def close(self):
        try:
            self.send("quit")
        finally:
            self.process.wait(timeout=10)
            self.data.cleanup()


def running_match(game):
    game.send("click MainMenuPanel/Menu/Singleplayer")
    game.send("press Random")
    game.send("press Start")


def match_frame_cost(size, window):
    game = Game("--automation", "--size", size, *([] if window else ["--headless"]))
    running_match(game)
    frames = 1200 if window else 20000  # CPU time is counted in 10 ms ticks
    before = cpu_seconds(game.process.pid)
    game.send(f"frames {frames}")
    cost = (cpu_seconds(game.process.pid) - before) / frames
    memory = peak_memory_mib(game.process.pid)
    game.close()
    return cost, memory


SHIP_SIZES = {1: 5, 2: 4, 3: 3, 4: 3, 5: 2, 6: 2}  # by ship id


def won_result(game):
    """Sinks the computer's fleet square by square, its squares read from the state, and waits for the result."""
    running_match(game)
    ships = game.send("state")["opponentShips"]
    for ship in ships:
        for k in range(SHIP_SIZES[ship["id"]]):
            vertical = ship["orientation"] == "vertical"
            while not game.send("state")["clickEnabled"]:
                game.send("frames 6")
            game.send(f"fire {ship['row'] + (k if vertical else 0)} {ship['col'] + (0 if vertical else k)}")
    game.send("wait 1.5")
    state = game.send("state")
    if state["gameState"] != "Ended" or state["gameResult"] != "Win":
        raise RuntimeError(f"no win: {state['gameState']} {state['gameResult']}")


def result_fireworks_frame_cost(size):
    game = Game("--automation", "--size", size)
    won_result(game)
    game.send("frames 60")  # the fireworks in full flow
    frames = 1200
    before = cpu_seconds(game.process.pid)
    game.send(f"frames {frames}")
    cost = (cpu_seconds(game.process.pid) - before) / frames
    game.close()
    return cost


def first_frame_seconds():
    game = Game("--automation")
    game.send("frames 1")
    seconds = time.monotonic() - game.started
    game.close()
    return seconds


def repainted_match_frame_cost(size):
    """A running match waiting for the player's shot repaints once a game second, when its clock ticks: the CPU of
    20 s of frames over 20 repaints (an upper bound: any other repaint and the unpainted frames count in it)."""
    game = Game("--automation", "--size", size)
    running_match(game)
    game.send("frames 60")
    seconds = 20
    before = cpu_seconds(game.process.pid)
    game.send(f"frames {seconds * 60}")
    cost = (cpu_seconds(game.process.pid) - before) / seconds
    memory = peak_memory_mib(game.process.pid)
    game.close()
    return cost, memory


def set_up_drag(size):
    """Drags a placed ship across the grid for 3 s of 60 frames; the frame rate the game can hold and its CPU."""
    game = Game("--automation", "--size", size)
    game.send("click MainMenuPanel/Menu/Singleplayer")
    game.send("press Random")
    game.send("frames 30")
    state = game.send("state")
    square, (left, top) = state["squareSize"], state["myGridOffset"]
    ship = state["ships"][0]
    start = (left + ship["col"] * square + square / 2, top + ship["row"] * square + square / 2)
    end = (left + 5 * square, top + 9 * square)
    before, started = cpu_seconds(game.process.pid), time.monotonic()
    game.send(f"drag {start[0]} {start[1]} {end[0]} {end[1]} 3")
    wall, cpu = time.monotonic() - started, cpu_seconds(game.process.pid) - before
    game.close()
    frames = 3 * 60
    return frames / wall, cpu / frames * 60


def start_to_exit_seconds():
    game = Game("--automation", "--size", "1080x1920")
    game.send("frames 1")
    game.close()
    return time.monotonic() - game.started


def bare(*args):
    """Runs the bare window program: its answer and its start-to-exit time."""
    started = time.monotonic()
    out = subprocess.run([BARE, *args], capture_output=True, text=True, check=True).stdout
    return json.loads(out), time.monotonic() - started


def against_bare(renderer):
    """Both programs on one renderer: "opengl", or "software" presenting straight to the window as the game does
    when OpenGL would rasterise on the CPU."""
    os.environ["SDL_RENDER_DRIVER"] = renderer
    if renderer == "software":
        os.environ["SDL_FRAMEBUFFER_ACCELERATION"] = "0"
    else:
        os.environ.pop("SDL_FRAMEBUFFER_ACCELERATION", None)
    plain, _ = bare("1080", "1920", "300")
    _, bare_exit = bare("1080", "1920", "1")
    text, _ = bare("1080", "1920", "60", "--text", FONT)
    repaint, memory = repainted_match_frame_cost("1080x1920")
    fps, cores = set_up_drag("1080x1920")
    exit_seconds = start_to_exit_seconds()
    print(f"renderer {plain['renderer']}:")
    print(f"  repainted match frame 1080x1920: {repaint * 1e3:.2f} ms CPU, bare clear and present "
          f"{plain['cpu_per_frame'] * 1e3:.2f} ms: {repaint / max(plain['cpu_per_frame'], 1e-6):.2f}x")
    print(f"  3 s drag of a ship in the set-up: up to {fps:.0f} fps, {cores:.2f} of a core at 60 fps")
    print(f"  start to exit: {exit_seconds * 1e3:.0f} ms, bare {bare_exit * 1e3:.0f} ms: "
          f"{exit_seconds / bare_exit:.2f}x")
    print(f"  peak memory of a windowed match: {memory:.1f} MiB, bare with one line of text "
          f"{text['peak_kib'] / 1024:.1f} MiB: {memory * 1024 / text['peak_kib']:.2f}x")


def idle_menu_cpu():
    data = tempfile.TemporaryDirectory()
    process = subprocess.Popen([BINARY, "--data-dir", data.name], stderr=subprocess.DEVNULL)
    time.sleep(3)  # start-up and the first probe
    before = cpu_seconds(process.pid)
    time.sleep(10)
    share = (cpu_seconds(process.pid) - before) / 10
    process.terminate()
    process.wait(timeout=10)
    data.cleanup()
    return share


def main():
    headless, _ = match_frame_cost("1080x1920", window=False)
    print(f"running match 1080x1920, one frame headless (no painting): {headless * 1e6:.0f} us CPU")
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: the window figures need one (xvfb-run)")
        return
    windowed, memory = match_frame_cost("1080x1920", window=True)
    print(f"running match 1080x1920, one frame in the window (painted when changed): {windowed * 1e3:.2f} ms CPU")
    print(f"peak memory of that run: {memory:.1f} MiB")
    fireworks = result_fireworks_frame_cost("1080x1920")
    print(f"won result with fireworks 1080x1920, one frame in the window: {fireworks * 1e3:.2f} ms CPU "
          f"({fireworks / (1 / 60) * 100:.1f} % of a 16.7 ms frame)")
    print(f"start to first frame: {first_frame_seconds() * 1e3:.0f} ms")
    print(f"idle on the menu: {idle_menu_cpu() * 100:.2f} % of one core")
    if not os.path.exists(BARE):
        print(f"no {BARE}: build the benchmarks for the figures against a bare program")
        return
    for renderer in ("software", "opengl"):
        against_bare(renderer)


if __name__ == "__main__":
    main()
