"""wine: how the test stages start the Windows programs under wine.

Both the Windows stage (testing/wine/stage.py) and the package check
(testing/packages/check.py) run .exe files under wine the same way: in a prefix of
their own, with wine quiet, and with one wine kept running while the programs run.
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import termios
import time
from pathlib import Path


def environment(prefix, display=None):
    """The environment of a program under wine in that prefix. Wine says nothing of its
    own and offers no .NET or HTML engine to a new prefix. Without `display` (such as
    ":1") the program has the console alone, as a console program of Windows has."""
    env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return env


def make_prefix(env, log, fresh=False):
    """Makes the prefix of env["WINEPREFIX"] as a learner's first start of wine makes it,
    when there is none yet, or anew when `fresh`. What wineboot says goes to the file
    `log`."""
    prefix = Path(env["WINEPREFIX"])
    if fresh and prefix.exists():
        stop(env)
        shutil.rmtree(prefix)
    if prefix.exists():
        return
    with open(log, "wb") as out:
        subprocess.run(["wineboot", "-i"], stdout=out, stderr=out, check=True, timeout=300,
                       env=env)
    stop(env)


def start(env):
    """Keeps one wine running until stop(), so that each program does not wait for it.
    Its first program starts wine's own background programs: they must not inherit the
    output of a program under test, or that output would never end."""
    subprocess.run(["wineserver", "-p"], check=True, env=env)
    subprocess.run(["wine", "cmd", "/c", "exit"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=120,
                   env=env)


def stop(env):
    """Ends the wine of that prefix, and waits until it has ended."""
    subprocess.run(["wineserver", "-k"], check=False, env=env)
    subprocess.run(["wineserver", "-w"], check=False, env=env)


def in_a_terminal(command, env, steps, columns=100, rows=30, timeout=60):
    """Runs `command` in a terminal of its own, as in a learner's console window, and
    plays `steps`: pairs of the text to wait for and the keys to type once it has come
    and the program is quiet ("\\r" is Enter, "\\x03" Ctrl-C). The text is looked for in
    what the terminal was sent since the step before, without the terminal's control
    sequences and without spaces, which the console draws as cursor moves. Gives None
    when every step came and the program then ended with status 0, else why not, with
    the end of what it showed."""
    main, terminal = pty.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def own_terminal():
        # Ctrl-C typed into the terminal goes to every program started in it.
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    program = subprocess.Popen(command, stdin=terminal, stdout=terminal, stderr=terminal,
                               env=dict(env, TERM="xterm"), start_new_session=True,
                               preexec_fn=own_terminal)
    os.close(terminal)
    shown = b""
    seen_to = 0  # how much of `shown` the steps before have used

    def read_for(seconds):
        nonlocal shown
        ready, _, _ = select.select([main], [], [], seconds)
        if not ready:
            return False
        try:
            shown += os.read(main, 65536)
        except OSError:  # the terminal closed: the program has ended
            return False
        return True

    def plain(text):
        text = text.decode(errors="replace") if isinstance(text, bytes) else text
        return re.sub(r"\s", "", re.sub(r"\x1b(\[[0-9;?]*[A-Za-z]|\][^\x07]*\x07|.)", "", text))

    try:
        for wanted, keys in steps:
            deadline = time.monotonic() + timeout
            while plain(wanted) not in plain(shown[seen_to:]):
                if time.monotonic() > deadline or (not read_for(1) and program.poll() is not None):
                    return f"{wanted!r} did not come; the terminal showed " \
                           f"{plain(shown)[-400:]!r}"
            # Typed once the program has gone quiet, waiting for it, as a learner types.
            while read_for(0.5) and time.monotonic() < deadline:
                pass
            seen_to = len(shown)
            os.write(main, keys.encode())
        status = program.wait(timeout=timeout)
        return None if status == 0 else f"it ended with status {status}"
    except subprocess.TimeoutExpired:
        return f"it did not end; the terminal showed {plain(shown)[-400:]!r}"
    finally:
        if program.poll() is None:
            os.killpg(program.pid, signal.SIGKILL)
            program.wait()
        os.close(main)
