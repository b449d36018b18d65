"""Steps of a multiplayer match played through two games' consoles, over whichever transport brought
them together: chat, the fleets, the shots to the end and the checks on both boards; and the running
of a test's scenarios."""

import time

from game_console import ConsoleError

CHAT_LINES = "list ChatPanel/Panel/ScrollView/Viewport/Content"


def check(condition, message):
    """message: text, or a function giving it (for one that is costly or only valid on failure)."""
    if not condition:
        raise AssertionError(message() if callable(message) else message)


def names(rows):
    return [row["text"] for row in rows]


def chat_each_way(pair):
    for sender, receiver in (pair.consoles, reversed(pair.consoles)):
        line = f"[{sender.name}]: hello from {sender.name}"
        sender.expect("click ChatPanel/ChatButton")
        sender.expect(f"type ChatPanel/Panel/Text hello from {sender.name}")
        sender.expect("click ChatPanel/Panel/SendButton")
        sender.expect("click ChatPanel/ChatButton")
        pair.step_until(lambda: line in names(receiver.expect(CHAT_LINES)["rows"]), f"{sender.name}'s chat line")


def running(state):
    return state["gameState"] == "Running"


def my_turn(state):
    return running(state) and state["clickEnabled"] and state["currentPlayer"] == state["myPlayer"]


def place_and_ready(pair):
    for console in pair.consoles:
        console.expect("press Random")
        console.expect("press Ready")
    pair.step_until(lambda: all(running(c.state()) for c in pair.consoles), "both matches to start")


def open_squares(state):
    grid = state["opponentGrid"]
    return [(r, c) for r in range(10) for c in range(10) if grid[r][c] == "0"]


def ship_squares(state):
    """The unfired squares of the enemy's ships (each game holds both fleets)."""
    grid = state["opponentGrid"]
    squares = []
    for ship in state["opponentShips"]:
        dr, dc = (0, 1) if ship["orientation"] == "horizontal" else (1, 0)
        squares += [(ship["row"] + i * dr, ship["col"] + i * dc) for i in range(ship["size"])]
    return [(r, c) for r, c in squares if grid[r][c] == "0"]


def fire_if_my_turn(console, rng, aim=open_squares):
    """One shot at a square aim(state) offers when it is this side's turn; whether it fired."""
    state = console.state()
    if not my_turn(state):
        return False
    row, col = rng.choice(aim(state))
    console.expect(f"fire {row} {col}")
    return True


def play_to_the_end(pair, rng, aims=(open_squares, open_squares), timeout=300):
    """Both fire until the match ends (each side at what its aim offers), then both boards must agree."""
    host, guest = pair.consoles

    def ended():
        for console, aim in zip(pair.consoles, aims):
            fire_if_my_turn(console, rng, aim)
        return all(c.state()["gameState"] == "Ended" for c in pair.consoles)

    pair.step_until(ended, "the end of the match", timeout=timeout)
    a, b = host.state(), guest.state()
    check(a["myGrid"] == b["opponentGrid"], f"host's own grid {a['myGrid']} != guest's view {b['opponentGrid']}")
    check(a["opponentGrid"] == b["myGrid"], f"guest's own grid {b['myGrid']} != host's view {a['opponentGrid']}")
    check(a["gameResult"] != b["gameResult"], "one wins, the other loses")
    return a, b


def watch_toasts(pair, console, condition, what, timeout=60.0):
    """Steps both games until condition(state, toasts seen) holds, catching toasts as they show."""
    toasts = []

    def holds():
        state = console.state()
        toasts.append(state["toast"])
        return condition(state, toasts)

    pair.step_until(holds, what, timeout)
    return toasts


def finish(pair):
    for console in pair.consoles:
        status = console.quit()
        check(status == 0, lambda: f"{console.name} ended with status {status}: {console.log_tail()}")


def run_scenarios(scenarios, game, names):
    """Runs the named scenarios (all when none is named), each on its own; 1 when any failed, else 0."""
    failed = 0
    for name in names or scenarios:
        try:
            started = time.monotonic()
            scenarios[name](game)
            print(f"{name}: passed in {time.monotonic() - started:.1f} s")
        except (AssertionError, ConsoleError) as error:
            failed += 1
            print(f"{name}: FAILED: {error}")
    return 1 if failed else 0
