"""Two game processes on two network namespaces joined by a veth pair, each driven through its
automation console. Used by the local-network match test and by tools/measure-lan.py.

Needs root and `ip netns`; LanPair.unavailable() says why not, or None. With GSD_KEEP_LAN_LOGS set,
the games' data and standard error stay in /tmp/gsd-lan-*."""

import os
import sys
import shutil
import signal
import subprocess
import tempfile

from game_console import Console, ConsoleError, ConsoleGroup  # noqa: F401 - ConsoleError for the callers


class LanPair(ConsoleGroup):
    """Namespaces gsd<pid>a and gsd<pid>b, veth ends .1 and .2 of 10.77.N.0/24 with a multicast route;
    a game in each. Use as a context manager: the namespaces and the data go, whatever happened."""

    def __init__(self, game, names=("Host", "Guest"), seed=1, extra_args=(), headless=True):
        super().__init__()
        self.game = os.path.abspath(game)
        self.names = names
        self.seed = seed
        self.extra_args = list(extra_args) + (["--headless"] if headless else [])
        tag = f"gsd{os.getpid() % 100000}"
        self.namespaces = (tag + "a", tag + "b")
        self.interfaces = (tag + "va", tag + "vb")
        subnet = 10 + os.getpid() % 200
        self.addresses = (f"10.77.{subnet}.1", f"10.77.{subnet}.2")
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

    def silence(self):
        """Both sides drop what they send to the other; the link and its addresses stay up."""
        for namespace, peer in zip(self.namespaces, reversed(self.addresses)):
            self._ip("route", "add", "blackhole", peer + "/32", namespace=namespace)
