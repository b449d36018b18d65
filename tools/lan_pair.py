"""Two game processes on two network namespaces joined by a veth pair, each driven through its
automation console. Used by the local-network match test and by tools/measure-lan.py.

Needs root and `ip netns`; LanPair.unavailable() says why not, or None. With GSD_KEEP_LAN_LOGS set,
the games' data and standard error stay in /tmp/gsd-lan-*."""

import json
import os
import sys
import selectors
import shutil
import signal
import subprocess
import tempfile
import time


class ConsoleError(RuntimeError):
    pass


class Console:
    """One game process: a command line in, one JSON answer out, every read bounded in time."""

    def __init__(self, name, argv, env, log_path):
        self.name = name
        self.log_path = log_path
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log,
                                        env=env)
        self._buffer = b""
        self._selector = selectors.DefaultSelector()
        self._selector.register(self.process.stdout, selectors.EVENT_READ)

    def run(self, command, timeout=60.0):
        if self.process.poll() is not None:
            raise ConsoleError(f"{self.name} has ended (status {self.process.returncode}): {self.log_tail()}")
        try:
            self.process.stdin.write(command.encode() + b"\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            raise ConsoleError(f"{self.name} closed its console: {self.log_tail()}") from None
        deadline = time.monotonic() + timeout
        while b"\n" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not self._selector.select(left):
                raise ConsoleError(f"{self.name} gave no answer to {command!r} within {timeout} s")
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                raise ConsoleError(f"{self.name} ended answering {command!r}: {self.log_tail()}")
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return json.loads(line)

    def expect(self, command, timeout=60.0):
        answer = self.run(command, timeout)
        if not answer.get("ok"):
            raise ConsoleError(f"{self.name}: {command!r} -> {answer}")
        return answer

    def state(self):
        return self.expect("state")

    def log_tail(self, lines=20):
        with open(self.log_path, "rb") as log:
            return b"\n".join(log.read().splitlines()[-lines:]).decode(errors="replace")

    def quit(self, timeout=30.0):
        """Ends the program through its console; its exit status (a sanitizer's finding is not 0)."""
        if self.process.poll() is None:
            try:
                self.run("quit", timeout)
            except ConsoleError:
                pass
        try:
            return self.process.wait(timeout)
        finally:
            self.kill()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._selector.close()
        self._log.close()


class LanPair:
    """Namespaces gsd<pid>a and gsd<pid>b, veth ends .1 and .2 of 10.77.N.0/24 with a multicast route;
    a game in each. Use as a context manager: the namespaces and the data go, whatever happened."""

    def __init__(self, game, names=("Host", "Guest"), seed=1, extra_args=(), headless=True):
        self.game = os.path.abspath(game)
        self.names = names
        self.seed = seed
        self.extra_args = list(extra_args) + (["--headless"] if headless else [])
        tag = f"gsd{os.getpid() % 100000}"
        self.namespaces = (tag + "a", tag + "b")
        self.interfaces = (tag + "va", tag + "vb")
        subnet = 10 + os.getpid() % 200
        self.addresses = (f"10.77.{subnet}.1", f"10.77.{subnet}.2")
        self.consoles = []
        self.workdir = None

    @staticmethod
    def unavailable():
        if os.geteuid() != 0:
            return "needs root to create network namespaces"
        if shutil.which("ip") is None:
            return "the ip tool (iproute2) is missing"
        probe = f"gsdprobe{os.getpid() % 100000}"
        made = subprocess.run(["ip", "netns", "add", probe], capture_output=True, text=True)
        if made.returncode != 0:
            return "ip netns is not possible here: " + made.stderr.strip()
        try:
            veth = subprocess.run(["ip", "-n", probe, "link", "add", "gsdx", "type", "veth", "peer", "name", "gsdy"],
                                  capture_output=True, text=True)
            return None if veth.returncode == 0 else "no veth pairs here: " + veth.stderr.strip()
        finally:
            subprocess.run(["ip", "netns", "del", probe], capture_output=True)

    def __enter__(self):
        # A terminated run still takes its namespaces away (through __exit__).
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
        self.workdir = tempfile.mkdtemp(prefix="gsd-lan-")
        try:
            self._create_link()
            for i, name in enumerate(self.names):
                self.consoles.append(self._start(i, name))
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for console in self.consoles:
            console.kill()
        for namespace in self.namespaces:
            subprocess.run(["ip", "netns", "del", namespace], capture_output=True)
        if self.workdir and os.environ.get("GSD_KEEP_LAN_LOGS") is None:
            shutil.rmtree(self.workdir, ignore_errors=True)
        return False

    def _ip(self, *args, namespace=None):
        argv = ["ip"] + (["netns", "exec", namespace, "ip"] if namespace else []) + list(args)
        done = subprocess.run(argv, capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(" ".join(argv) + ": " + done.stderr.strip())

    def _create_link(self):
        for namespace in self.namespaces:
            self._ip("netns", "add", namespace)
        a, b = self.interfaces
        self._ip("link", "add", a, "netns", self.namespaces[0], "type", "veth", "peer", "name", b, "netns",
                 self.namespaces[1])
        for namespace, interface, address in zip(self.namespaces, self.interfaces, self.addresses):
            self._ip("link", "set", "lo", "up", namespace=namespace)
            self._ip("addr", "add", address + "/24", "dev", interface, namespace=namespace)
            self._ip("link", "set", interface, "multicast", "on", "up", namespace=namespace)
            self._ip("route", "add", "224.0.0.0/4", "dev", interface, namespace=namespace)

    def _start(self, index, name):
        data = os.path.join(self.workdir, name)
        os.makedirs(data)
        env = dict(os.environ, GSD_SETTING_LAN_INTERFACE=self.interfaces[index], GSD_SETTING_LAN_DEVICE_NAME=name)
        argv = ["ip", "netns", "exec", self.namespaces[index], self.game, "--automation",
                "--data-dir", data, "--seed", str(self.seed + index)] + self.extra_args
        return Console(name, argv, env, os.path.join(self.workdir, name + ".log"))

    def cut(self, index=0):
        """Takes one end of the link down: the other side simply stops hearing anything."""
        self._ip("link", "set", self.interfaces[index], "down", namespace=self.namespaces[index])

    def summary(self):
        """Where each game stands, for a failure's message."""
        parts = []
        for console in self.consoles:
            try:
                s = console.state()
                parts.append(f"{console.name}: panel {s['activePanel']!r}, game {s['gameState']}, match "
                             f"{s['match']}, lobby {s['lobby']}, toast {s['toast']!r}, gui {s['guiTexts']}")
            except ConsoleError as error:
                parts.append(f"{console.name}: {error}")
        return "; ".join(parts)

    def silence(self):
        """Both sides drop what they send to the other; the link and its addresses stay up."""
        for namespace, peer in zip(self.namespaces, reversed(self.addresses)):
            self._ip("route", "add", "blackhole", peer + "/32", namespace=namespace)

    def step_until(self, condition, what, timeout=60.0, step="wait 0.05"):
        """Steps both games in turns until condition() holds; a ConsoleError names what never came."""
        deadline = time.monotonic() + timeout
        while True:
            if condition():
                return
            if time.monotonic() > deadline:
                raise ConsoleError(f"waited {timeout} s in vain for {what}; " + self.summary())
            for console in self.consoles:
                console.expect(step)
