"""Headless games playing online against the server that tools/with-online-server started (found through
GSD_ONLINE_*), each driven through its automation console. Used by the online match test and by
tools/measure-online.py.

OnlineServer.run_under_server(game) starts one for the program that calls it. With GSD_KEEP_ONLINE_LOGS set, the
games' data and standard error stay in /tmp/gsd-online-games-*."""

import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from game_console import Console, ConsoleError, ConsoleGroup  # noqa: F401 - ConsoleError for the callers

SIGN_IN_DIALOG = "OnlineGamePanel/SignInPanel/Dialog/"
MENU = "OnlineGamePanel/MenuPanel/"
FRIENDS_DIALOG = "OnlineGamePanel/FriendsPanel/Dialog/"
LIBSTROPHE_LEAKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "libstrophe-leaks.supp")


class OnlineServer:
    """Prosody and the game service of tools/with-online-server."""

    def __init__(self):
        self.dir = os.environ["GSD_ONLINE_DIR"]
        self.domain = os.environ["GSD_ONLINE_DOMAIN"]
        self.tool = os.environ.get("GSD_ONLINE_SERVER_TOOL")  # none on a cluster: no restart there
        # On a cluster (tools/ejabberd-cluster) the players take turns between its two nodes.
        self.ports = [os.environ["GSD_ONLINE_PORT"]] + list(filter(None, [os.environ.get("GSD_ONLINE_SECOND_PORT")]))
        self.settings = {
            "GSD_SETTING_ONLINE_DOMAIN": self.domain,
            "GSD_SETTING_ONLINE_SERVER_HOST": os.environ["GSD_ONLINE_HOST"],
            "GSD_SETTING_ONLINE_CA_FILE": os.environ["GSD_ONLINE_CA_FILE"],
        }

    def settings_for(self, player_number):
        """What the player started `player_number`-th (from 1) is told of the server."""
        port = self.ports[(player_number - 1) % len(self.ports)]
        return dict(self.settings, GSD_SETTING_ONLINE_SERVER_PORT=port)

    @staticmethod
    def run_under_server(game):
        """Outside tools/with-online-server, runs this program again under it, with the game service built
        beside `game`; returns only when already under it, or (with the reason) when prosody is missing."""
        if shutil.which("prosody") is None:
            return "prosody is not installed (tools/setup-deps.sh installs it)"
        if os.environ.get("GSD_ONLINE_DIR"):
            return None
        build = os.path.dirname(os.path.dirname(os.path.abspath(game)))
        service = os.path.join(build, "gameservice", "gridstrikeduels-gameservice")
        wrapper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "with-online-server")
        sys.stdout.flush()
        os.execv(wrapper, [wrapper, "--gameservice=" + service, "--", sys.executable] + sys.argv)

    def player_id(self, user):
        return f"{user}@{self.domain}"

    def kill(self):
        """Prosody dies at once, as in a crash: its connections drop without a word."""
        with open(os.path.join(self.dir, "prosody.pid")) as pid_file:
            pid = int(pid_file.read().strip())
        os.kill(pid, signal.SIGKILL)
        while os.path.exists(f"/proc/{pid}") and open(f"/proc/{pid}/stat").read().split()[2] != "Z":
            time.sleep(0.01)

    def restart(self):
        """Prosody again on the same ports; the game service connects again by itself."""
        subprocess.run([self.tool, "restart", "--dir", self.dir], check=True, stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        log = os.path.join(self.dir, "gameservice.log")
        while open(log).read().count("component online") < 2:
            if time.monotonic() > deadline:
                raise ConsoleError("the game service did not connect again: " + open(log).read()[-2000:])
            time.sleep(0.05)


class ConnectivityProbe(http.server.BaseHTTPRequestHandler):
    """The page the games fetch to learn whether the internet is there: here it always is, as for a
    player whose game server alone went away."""

    def do_GET(self):  # noqa: N802 - the name http.server calls
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")

    def log_message(self, *args):
        pass


class OnlinePlayers(ConsoleGroup):
    """Games on the online server, each with a data directory of its own that outlives its process
    (a game started again under the same name keeps its account). A context manager: the games end and
    their data goes, whatever happened."""

    def __init__(self, game, server, extra_args=()):
        super().__init__()
        self.game = os.path.abspath(game)
        self.server = server
        self.extra_args = list(extra_args)
        self.workdir = None
        self._started = 0
        self._probe = None

    def __enter__(self):
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
        self.workdir = tempfile.mkdtemp(prefix="gsd-online-games-")
        self._probe = http.server.ThreadingHTTPServer(("127.0.0.1", 0), ConnectivityProbe)
        threading.Thread(target=self._probe.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        for console in self.consoles:
            console.kill()
        self._probe.shutdown()
        self._probe.server_close()
        if self.workdir and os.environ.get("GSD_KEEP_ONLINE_LOGS") is None:
            shutil.rmtree(self.workdir, ignore_errors=True)
        return False

    def start(self, name):
        """A game for the player `name` (also its account's name), on the main menu."""
        data = os.path.join(self.workdir, name)
        os.makedirs(data, exist_ok=True)
        self._started += 1
        argv = [self.game, "--automation", "--headless", "--data-dir", data, "--seed", str(self._started)]
        probe = f"http://127.0.0.1:{self._probe.server_address[1]}/probe"
        env = dict(os.environ, GSD_SETTING_CONNECTIVITY_PROBE_URL=probe, **self.server.settings_for(self._started))
        leaks = [os.environ.get("LSAN_OPTIONS"), "suppressions=" + LIBSTROPHE_LEAKS]
        env["LSAN_OPTIONS"] = ":".join(filter(None, leaks))
        console = Console(name, argv + self.extra_args, env, os.path.join(self.workdir, f"{name}-{self._started}.log"))
        self.consoles.append(console)
        return console

    def stop(self, console):
        """Ends a game through its console; its exit status must be 0 (a sanitizer's finding is not)."""
        self.consoles.remove(console)
        status = console.quit()
        if status != 0:
            raise AssertionError(f"{console.name} ended with status {status}: {console.log_tail()}")

    def describe(self, console):
        s = console.state()
        online = {key: s["online"][key] for key in ("shown", "signedIn", "panel", "info", "menuOptions",
                                                    "invitation", "listTitle", "rows")}
        return (f"panel {s['activePanel']!r}, game {s['gameState']}, match {s['match']}, toast {s['toast']!r}, "
                f"online {online}, error {s['online']['signIn']['error']!r}")

    def online(self, console):
        return console.state()["online"]

    def on_menu(self, console):
        """The online screen's menu, ready for a tap."""
        online = self.online(console)
        return online["shown"] and online["panel"] == "MenuPanel"

    def open_online_screen(self, console):
        console.expect("click MainMenuPanel/Menu/Multiplayer/OnlineGameButton")
        self.step_until(lambda: self.online(console)["shown"], f"{console.name}'s online screen")

    def sign_in(self, console, create_account=False):
        """Through the online screen's sign-in panel, with the password `pw-` + name."""
        console.expect(f"click {MENU}SignInButton")
        self.step_until(lambda: self.online(console)["panel"] == "SignInPanel", f"{console.name}'s sign-in panel")
        console.expect(f"type {SIGN_IN_DIALOG}ServerInputField {self.server.domain}")
        console.expect(f"type {SIGN_IN_DIALOG}UserInputField {console.name}")
        console.expect(f"type {SIGN_IN_DIALOG}PasswordInputField pw-{console.name}")
        if create_account != self.online(console)["signIn"]["createAccount"]:
            console.expect(f"click {SIGN_IN_DIALOG}CreateAccountToggle")
        console.expect(f"click {SIGN_IN_DIALOG}Buttons/PositiveButton")
        self.wait_signed_in(console)

    def wait_signed_in(self, console):
        self.step_until(lambda: self.online(console)["signedIn"] and self.on_menu(console) and
                        "QuickGameButton" in self.online(console)["menuOptions"], f"{console.name} signed in")

    def register(self, name):
        """An account made beforehand: a game of its own registers it, then ends."""
        console = self.start(name)
        self.open_online_screen(console)
        self.sign_in(console, create_account=True)
        self.stop(console)
        shutil.rmtree(os.path.join(self.workdir, name))

    def in_set_up(self, console):
        return console.state()["activePanel"] == "MultiplayerGameSetupPanel"

    def quick_match(self):
        """Every game taps quick game; all reach the match set-up."""
        for console in self.consoles:
            console.expect(f"click {MENU}MiddlePanel/QuickGameButton")
        self.step_until(lambda: all(self.in_set_up(c) for c in self.consoles), "everyone in the match set-up")

    def add_friend(self, console, friend):
        """On the friend picker, by id; the picker is left open."""
        console.expect(f"click {MENU}MiddlePanel/InviteFriendButton")
        self.step_until(lambda: self.online(console)["panel"] == "FriendsPanel", f"{console.name}'s friend picker")
        console.expect(f"type {FRIENDS_DIALOG}FriendIdInputField {self.server.player_id(friend)}")
        console.expect("key enter")  # the keyboard's done: the back key is the picker's again
        console.expect(f"click {FRIENDS_DIALOG}AddFriendButton")
        toasts = []
        self.step_until(lambda: toasts.append(console.state()["toast"]) or
                        f"Friend request sent to {self.server.player_id(friend)}" in toasts,
                        f"{console.name}'s friend request to {friend}")
