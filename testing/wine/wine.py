"""wine: how the test stages start the Windows programs under wine.

Both the Windows stage (testing/wine/stage.py) and the package check
(testing/packages/check.py) run .exe files under wine the same way: in a prefix of
their own, with wine quiet, and with one wine kept running while the programs run.
"""
import os
import shutil
import subprocess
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
