"""One game process driven through its automation console (--automation): a command line in, one JSON
answer out. Shared by the local-network and online match tests and the measuring scripts."""

import json
import os
import selectors
import subprocess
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


class ConsoleGroup:
    """Games played together: each stepped in turn until what a test waits for holds."""

    def __init__(self):
        self.consoles = []

    def describe(self, console):
        s = console.state()
        return (f"panel {s['activePanel']!r}, game {s['gameState']}, match {s['match']}, lobby {s['lobby']}, "
                f"toast {s['toast']!r}, gui {s['guiTexts']}")

    def summary(self):
        """Where each game stands, for a failure's message."""
        parts = []
        for console in self.consoles:
            try:
                parts.append(f"{console.name}: {self.describe(console)}")
            except ConsoleError as error:
                parts.append(f"{console.name}: {error}")
        return "; ".join(parts)

    def step_until(self, condition, what, timeout=60.0, step="wait 0.05"):
        """Steps every game in turns until condition() holds; a ConsoleError names what never came."""
        deadline = time.monotonic() + timeout
        while True:
            if condition():
                return
            if time.monotonic() > deadline:
                raise ConsoleError(f"waited {timeout} s in vain for {what}; " + self.summary())
            for console in self.consoles:
                console.expect(step)
