#!/usr/bin/env python3
"""stage: runs the Windows build of the collection under wine and checks what it does.

Usage: testing/wine/stage.py   (testing/wine/run builds everything first and calls it)

Checks, each counted once as passed, failed or skipped:
  build/NAME          every program of the catalogue was built as a .exe that needs
                      no DLL beyond the system's own; the window programs import the
                      user, GDI and DirectDraw libraries they call
  NAME/session/...    every transcript file of the console programs, found and replayed
                      by the transcript player (replay --list, replay --crlf) against
                      the .exe with the line breaks that the Windows console writes
                      (CR LF); transcripts that fix the clock are skipped, the clock
                      cannot be fixed under wine
  files/...           the roster programs on the 58-byte CR LF roster
  abnormal/...        the abnormal ends, told apart by their messages (under wine an
                      abort and a failed assertion both end with status 3)
  output/...          output that changes from run to run, checked by its form
  window/...          the window programs on a virtual display: screenshots,
                      keys typed into the window, closing from outside, exit statuses

The last line is "N passed, N failed, N skipped"; the exit status is 1 on any failure.
"""
import concurrent.futures
import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
BUILD = TOP / "build" / "windows"
sys.path.insert(0, str(TOP / "scripts"))
sys.path.insert(0, str(TOP / "testing"))
import catalogue as collection_catalogue  # noqa: E402
from checks import Checks  # noqa: E402
import minefield_walk  # noqa: E402
import wine  # noqa: E402
WORK = BUILD / "wine-stage"  # wrappers, Windows transcripts, screenshots, logs
PREFIX = Path(os.environ.get("WINEPREFIX", BUILD / "wine-prefix"))
CONSOLE = wine.environment(PREFIX)  # for the console programs: no display
REPLAY = TOP / "build" / "ci" / "testing" / "replay"
CLIENT = TOP / "build" / "ci" / "testing" / "display-client"  # finds, reads and drives windows
OBJDUMP = "x86_64-w64-mingw32-objdump"

ROSTER = b"Copper Dragon\r\nBronze Dragon\r\nSilver Dragon\r\nGold Dragon\r\n"
ROSTER_LF = ROSTER.replace(b"\r\n", b"\n")

# The DLLs that every Windows installation has. Anything else (the compiler's own
# runtime, or our stand-in's SDL) would have to be shipped beside the program.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "advapi32.dll", "shell32.dll", "user32.dll", "gdi32.dll",
               "ddraw.dll"}


# ---------------------------------------------------------------- results


results = Checks()
check = results.check


def shown(data):
    return repr(data if isinstance(data, bytes) else data.encode())


# ---------------------------------------------------------------- programs


class Program:
    def __init__(self, group, name, kind):
        self.group, self.name, self.kind = group, name, kind
        self.folder = TOP / group / name
        self.exe = BUILD / group / name / f"{name}.exe"

    def written(self):
        """False while the folder still holds the placeholder of a program to come."""
        cmake = self.folder / "CMakeLists.txt"
        return cmake.exists() and "collection_program(" in cmake.read_text()


def absence(program):
    """The verdict on a program without a .exe: skipped while it is still to be
    written, failed once its folder has the program."""
    return f"{program.exe} is missing" if program.written() else "skip: not written yet"


def catalogue():
    return [Program(row.group, row.name, row.kind) for row in collection_catalogue.programs()]


def run_wine(program, folder):
    """Runs the .exe in the folder with nothing to read; gives (stdout, stderr, exit status)."""
    done = subprocess.run(["wine", str(program.exe)], cwd=folder, input=b"",
                          capture_output=True, timeout=30, env=CONSOLE)
    return done.stdout, done.stderr, done.returncode


def imported_dlls(exe):
    """The DLLs the .exe imports, each with the functions it takes from it."""
    dump = subprocess.run([OBJDUMP, "-p", str(exe)], capture_output=True, text=True,
                          check=True).stdout
    imports, current = {}, None
    for line in dump.splitlines():
        found = re.match(r"\s*DLL Name: (\S+)", line)
        if found:
            current = found.group(1).lower()
            imports[current] = set()
        elif current and re.match(r"\s+[0-9a-f]+\s+\d+\s+\w+$", line):
            imports[current].add(line.split()[-1])
        elif not line.strip():
            current = None
    return imports


WINDOW_IMPORTS = {
    "first_message_box": {"user32.dll": {"MessageBoxA"}},
    "bouncing_ball": {
        "user32.dll": {"RegisterClassExA", "CreateWindowExA", "GetMessageA", "DispatchMessageA",
                       "SetTimer", "KillTimer", "GetDC", "ReleaseDC", "FillRect"},
        "gdi32.dll": {"GetStockObject", "SelectObject", "Ellipse"},
    },
    "colour_flash": {
        "user32.dll": {"RegisterClassExA", "CreateWindowExA", "SetTimer", "MessageBoxA"},
        "ddraw.dll": {"DirectDrawCreateEx"},
    },
}


def check_built(program):
    if not program.exe.exists():
        return absence(program)
    imports = imported_dlls(program.exe)
    foreign = sorted(set(imports) - SYSTEM_DLLS)
    if foreign:
        return f"needs DLLs that Windows does not have: {', '.join(foreign)} (not linked statically)"
    for dll, functions in WINDOW_IMPORTS.get(program.name, {}).items():
        missing = sorted(functions - imports.get(dll, set()))
        if missing:
            return f"does not import {', '.join(missing)} from {dll}"
    return None


# ---------------------------------------------------------------- transcripts

def parsed_transcripts(path):
    """The transcripts of a .session file or a README, as the transcript player reads
    them (replay --parse), so that the two cannot read a transcript differently."""
    done = subprocess.run([str(REPLAY), "--parse", str(path)], capture_output=True, text=True,
                          timeout=30, check=False)
    if done.returncode != 0:
        raise ValueError(done.stderr.strip() or f"replay --parse {path} failed")
    return json.loads(done.stdout)["transcripts"]


def transcript_files(program):
    """The files that hold the program's transcripts, where the transcript player
    finds them (replay --list)."""
    found = subprocess.run([str(REPLAY), "--list", str(program.folder)], capture_output=True,
                           text=True, timeout=30, check=False)
    if found.returncode != 0:
        raise ValueError(found.stderr.strip() or f"replay --list {program.folder} failed")
    return [Path(path) for path in found.stdout.splitlines()]


wrappers_lock = threading.Lock()


def wrapper_for(program):
    """A small script that starts the .exe under wine, for the transcript player.
    It is written once: the transcripts of a program are played at the same time,
    and a script rewritten while another check starts it cannot be started."""
    wrapper = WORK / "bin" / program.name
    with wrappers_lock:
        if not wrapper.exists():
            wrapper.parent.mkdir(parents=True, exist_ok=True)
            written = wrapper.with_suffix(".new")
            written.write_text(f'#!/bin/sh\nexec wine "{program.exe}"\n')
            written.chmod(0o755)
            written.replace(wrapper)
    return wrapper


def replay_check(program, path):
    name = "readme" if path.name == "README.md" else path.stem

    def test():
        if any(transcript["clock"] is not None for transcript in parsed_transcripts(path)):
            return "skip: fixes the clock"
        if not program.exe.exists():
            return f"{program.exe} is missing"
        # Played as the console of Windows shows it: CR LF both ways, an abort
        # ending with status 3.
        done = subprocess.run([str(REPLAY), "--crlf", str(wrapper_for(program)), str(path)],
                              capture_output=True, text=True, timeout=120, env=CONSOLE)
        return None if done.returncode == 0 else (done.stdout + done.stderr).strip()
    return f"{program.group}/{program.name}/session/{name}", test


# ---------------------------------------------------------------- files


def swap_halves(data):
    return bytes(((byte << 4) | (byte >> 4)) & 0xFF for byte in data)


# Each case: program, files placed first, expected stdout, expected files afterwards.
FILE_CASES = [
    ("roster_writer writes the 58-byte roster with CR LF", "roster_writer",
     {}, b"", {"dragons.txt": ROSTER}),
    ("file_size reports 58 for the CR LF roster", "file_size",
     {"dragons.txt": ROSTER}, b"The size of dragons.txt is 58\r\n", {}),
    ("roster_copy keeps all 58 bytes", "roster_copy",
     {"dragons.txt": ROSTER}, b"", {"dragons2.txt": ROSTER}),
    ("file_cipher scrambles and restores all 58 bytes", "file_cipher",
     {"dragons.txt": ROSTER}, b"Welcome to the K.O.R encryption program.",
     {"output1.txt": swap_halves(ROSTER), "output2.txt": ROSTER}),
    ("roster_reader prints the four names of the CR LF roster", "roster_reader",
     {"dragons.txt": ROSTER}, b"Copper Dragon\r\nBronze Dragon\r\nSilver Dragon\r\nGold Dragon\r\n\r\n",
     {}),
    ("roster_reader prints the four names of a roster with LF alone", "roster_reader",
     {"dragons.txt": ROSTER_LF},
     b"Copper Dragon\r\nBronze Dragon\r\nSilver Dragon\r\nGold Dragon\r\n\r\n", {}),
]


def file_check(title, program, placed, expected_out, expected_files):
    def test():
        if not program.exe.exists():
            return absence(program)
        with tempfile.TemporaryDirectory(prefix="wine-files-") as folder:
            for file_name, content in placed.items():
                Path(folder, file_name).write_bytes(content)
            out, err, status = run_wine(program, folder)
            faults = []
            if status != 0:
                faults.append(f"exit status {status}, standard error {shown(err)}")
            if out != expected_out:
                faults.append(f"standard output {shown(out)}, expected {shown(expected_out)}")
            for file_name, content in expected_files.items():
                path = Path(folder, file_name)
                actual = path.read_bytes() if path.exists() else None
                if actual != content:
                    faults.append(f"{file_name} holds {shown(actual) if actual is not None else 'nothing (missing)'},"
                                  f" expected {len(content)} bytes {shown(content)}")
            return "\n".join(faults) or None
    return f"files/{title}", test


# ---------------------------------------------------------------- abnormal ends


def assert_check(program):
    def test():
        if not program.exe.exists():
            return absence(program)
        with tempfile.TemporaryDirectory(prefix="wine-assert-") as folder:
            out, err, status = run_wine(program, folder)
        report = err.decode(errors="replace")
        faults = []
        if not re.search(r"Assertion failed: 5>6, file .*main\.cpp, line 6\b", report):
            faults.append(f"standard error does not report the assertion 5>6 at line 6: {shown(err)}")
        if out:
            faults.append(f"wrote to standard output: {shown(out)}")
        if status != 3:
            faults.append(f"ended with status {status}, not the abnormal status 3")
        return "\n".join(faults) or None
    return "abnormal/assert_demo reports the failed assertion and aborts", test


def detonation_check(program):
    """Walks through the whole field until a mine that the walk tries to disarm goes off
    (five walks at the most, the mines follow the clock)."""
    def test():
        if not program.exe.exists():
            return absence(program)
        out, status = minefield_walk.walk_until_a_mine_goes_off(
            ["wine", str(program.exe)], CONSOLE, "\r\n", cwd=tempfile.gettempdir())
        if b"Ka-boom" not in out and status == 0:
            return "five walks through the field met no mine that went off"
        expected_end = b"You have encountered a mine.\r\nWhat would you like to do?\r\n" \
                       b"[1]Attempt to Disarm it.\r\n[2]Run Away.\r\nYou detonated the mine. Ka-boom!!!\r\n"
        if not out.endswith(expected_end):
            return f"the walk ended with {shown(out[-300:])}, not with the detonation"
        return None if status == 3 else f"after the detonation it ended with {status}, not 3"
    return "abnormal/minefield ends with the detonation when a disarm fails", test


def pointer_check(program):
    """pointer_peek's addresses change from run to run, so no transcript holds them;
    on 64-bit Windows they are sixteen upper-case hexadecimal digits too."""
    def test():
        if not program.exe.exists():
            return absence(program)
        with tempfile.TemporaryDirectory(prefix="wine-pointer-") as folder:
            out, err, status = run_wine(program, folder)
        address = "([0-9A-F]{16})"
        found = re.fullmatch(
            "The value of an_int is: 5\r\nThe address of an_int is: " + address +
            "\r\nThe value of a_pointer is " + address +
            "\r\nThe address of a_pointer is: " + address, out.decode(errors="replace"))
        if not found:
            return f"standard output {shown(out)} is not the four lines with 16-digit addresses"
        if found.group(1) != found.group(2) or found.group(3) == found.group(1):
            return f"the addresses {found.groups()} do not show a pointer to an_int"
        return None if status == 0 else f"exit status {status}, standard error {shown(err)}"
    return "output/pointer_peek writes its addresses as 16 hexadecimal digits", test


# ---------------------------------------------------------------- windows


class Display:
    """A virtual display of its own (testing/harness/virtual-display), kept until close()."""

    def __init__(self, size):
        self.log = open(WORK / f"display-{size}.log", "wb")
        self.holder = subprocess.Popen([str(TOP / "testing" / "harness" / "virtual-display"), f"{size}x24"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=self.log)
        self.name = self.holder.stdout.readline().decode().strip()
        if not self.name:
            self.close()
            raise RuntimeError(f"no virtual display (see {self.log.name})")
        self.width, self.height = (int(side) for side in size.split("x"))

    def environment(self):
        return wine.environment(PREFIX, display=self.name)

    def client(self, *arguments, timeout=20):
        """What the harness's client of the display (display-client) prints for the job;
        None when `find` found nothing (status 1). Raises when the job fails."""
        done = subprocess.run([str(CLIENT), self.name, *arguments], capture_output=True,
                              timeout=timeout)
        if done.returncode == 1 and arguments[0] == "find":
            return None
        if done.returncode != 0:
            raise RuntimeError(f"display-client {' '.join(arguments)}: "
                               f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout

    def find_window(self, title, within=20.0):
        """The X window of the given title, waiting for it to appear; None if it does not."""
        found = self.client("find", title, str(within), timeout=within + 20)
        return found.decode().strip() if found else None

    def has_window(self, title):
        return self.find_window(title, within=0) is not None

    def geometry(self, window):
        x, y, width, height = (int(value) for value in self.client("geometry", window).split())
        return x, y, width, height

    def screenshot(self, keep_as=None):
        """The whole screen as rows of (red, green, blue)."""
        raw = self.client("screenshot")
        if keep_as:
            subprocess.run(["convert", "-size", f"{self.width}x{self.height}", "-depth", "8",
                            "rgb:-", str(keep_as)], input=raw, check=True, timeout=20)
        return Picture(raw, self.width, self.height)

    def type_into(self, window, keys):
        """Gives the window the focus and presses the keys there, such as alt+F4."""
        self.client("key", window, keys)

    def close(self):
        self.holder.stdin.close()  # the display ends with its holder's input
        self.holder.wait(timeout=10)
        self.log.close()


class Picture:
    def __init__(self, raw, width, height):
        self.raw, self.width, self.height = raw, width, height

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.raw[at:at + 3])

    def colours(self, left=0, top=0, width=None, height=None):
        """How many pixels of each colour the rectangle holds."""
        width = self.width - left if width is None else width
        height = self.height - top if height is None else height
        counts = {}
        for y in range(max(top, 0), min(top + height, self.height)):
            row = self.raw[3 * (y * self.width + left): 3 * (y * self.width + left + width)]
            for x in range(0, len(row), 3):
                colour = (row[x], row[x + 1], row[x + 2])
                counts[colour] = counts.get(colour, 0) + 1
        return counts

    def bounds_of(self, colour, left, top, width, height):
        """The smallest box around the pixels of that colour in the rectangle, or None."""
        xs, ys = [], []
        packed = bytes(colour)
        for y in range(max(top, 0), min(top + height, self.height)):
            row = self.raw[3 * (y * self.width + left): 3 * (y * self.width + left + width)]
            at = row.find(packed)
            while at >= 0:
                if at % 3 == 0:
                    xs.append(left + at // 3)
                    ys.append(y)
                at = row.find(packed, at + 1)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1, len(xs)


@contextlib.contextmanager
def wine_in_display(size):
    """A display of that size with a wine of its own started in it, so that wine's
    desktop belongs to that display; both end when the block ends."""
    display = Display(size)
    try:
        wine.start(display.environment())
        yield display
    finally:
        wine.stop(CONSOLE)
        display.close()


class Started:
    """A window program started under wine in a display; collects its end. Used in a
    with block, which stops it and removes its working folder at the end."""

    def __init__(self, program, display):
        self.name, self.env = program.name, display.environment()
        self.folder = tempfile.mkdtemp(prefix="wine-window-")
        with open(WORK / f"{program.name}.log", "ab") as log:
            self.process = subprocess.Popen(["wine", str(program.exe)], cwd=self.folder,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            env=self.env)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()

    def wait(self, within=15):
        """The exit status, or None if it still runs after that many seconds."""
        try:
            self.process.wait(timeout=within)
            return self.process.returncode
        except subprocess.TimeoutExpired:
            return None

    def close_from_outside(self):
        """Asks its window to close, as the close button does (taskkill without /F);
        gives the exit status, as wait() does."""
        subprocess.run(["wine", "taskkill", "/IM", f"{self.name}.exe"], capture_output=True,
                       timeout=20, env=self.env)
        return self.wait()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


GRAY, BLACK, WHITE = (128, 128, 128), (0, 0, 0), (255, 255, 255)


def ball_sightings(display, window, wanted=2, within=8.0):
    """Screenshots of the client area until the ball was seen at `wanted` different places:
    a gray disc 30 pixels across, ringed with black, on white."""
    x, y, width, height = display.geometry(window)
    places, faults = [], []
    deadline = time.monotonic() + within
    shot = 0
    while len(places) < wanted and time.monotonic() < deadline:
        shot += 1
        picture = display.screenshot(keep_as=WORK / f"bouncing_ball-{shot}.png" if shot <= 3 else None)
        disc = picture.bounds_of(GRAY, x, y, width, height)
        if disc is None:
            faults.append("no gray ball")
            time.sleep(0.1)
            continue
        left, top, right, bottom, count = disc
        if right - left > 30 or bottom - top > 30 or count < 300:
            faults.append(f"gray area {right - left}x{bottom - top} of {count} pixels")
            continue
        ring = picture.colours(left - 2, top - 2, right - left + 4, bottom - top + 4)
        if ring.get(BLACK, 0) < 20:
            faults.append("the gray disc has no black outline")
            continue
        client = picture.colours(x, y, width, height)
        if client.get(WHITE, 0) < 0.9 * width * height:
            faults.append(f"the window is not white around the ball: {sorted(client.items(), key=lambda c: -c[1])[:3]}")
            continue
        if (left, top) not in places:
            places.append((left, top))
        time.sleep(0.15)
    if len(places) == 1 and not faults:
        return f"the ball stays at {places[0]}"
    if len(places) < wanted:
        return f"the ball was seen at {places}; the screenshots showed: {', '.join(faults[-3:])}"
    return None


def window_checks(programs):
    """The window programs, one after the other in one display of 800 by 600
    (the display mode that colour_flash asks for)."""
    windows = {program.name: program for program in programs if program.kind == "window"}
    cases = [
        ("bouncing_ball: a gray ball moves in a white window, Alt+F4 closes it with 0",
         "bouncing_ball", ball_closed_by_keys),
        ("bouncing_ball: closing it from outside ends it with 0", "bouncing_ball", ball_closed_from_outside),
        ("first_message_box: Return chooses OK, status 1", "first_message_box",
         lambda program, display: message_box(program, display, "Return", 1)),
        ("first_message_box: Escape cancels, status 2", "first_message_box",
         lambda program, display: message_box(program, display, "Escape", 2)),
        ("colour_flash: every set-up step succeeds and the screen flashes in blues",
         "colour_flash", colour_flash),
    ]
    try:
        with contextlib.ExitStack() as stack:
            display = None  # made for the first program that was built
            for title, name, test in cases:
                program = windows[name]
                if not program.exe.exists():
                    check(f"window/{title}", lambda: absence(program))
                    continue
                if display is None:
                    display = stack.enter_context(wine_in_display("800x600"))
                check(f"window/{title}", lambda: test(program, display))
    except Exception as error:
        results.record("window/display", "failed", f"{type(error).__name__}: {error}")
    colour_flash_on_a_larger_screen(programs)


def message_box_without_display(program):
    """With no display at all wine's MessageBoxA shows nothing and gives no button
    (-1): the program says so in its own line and ends with 3."""
    def test():
        if not program.exe.exists():
            return absence(program)
        with tempfile.TemporaryDirectory(prefix="wine-no-display-") as folder:
            _, err, status = run_wine(program, folder)
        line = b"first_message_box: the message box could not be shown (is there a display?)"
        if status != 3 or line not in err:
            return f"it ended with {status} and wrote {shown(err)} on standard error"
        return None
    return ("window/first_message_box: without a display it says so and ends with 3", test)


def colour_flash_on_a_larger_screen(programs):
    """On a screen of 1024 by 768 that cannot switch modes, wine refuses the display
    mode of 800 by 600: the set-up shows its message box "Error"."""
    program = next(program for program in programs if program.name == "colour_flash")
    title = "window/colour_flash: a 1024 x 768 screen gives a message box \"Error\""
    if not program.exe.exists():
        check(title, lambda: absence(program))
        return
    try:
        with wine_in_display("1024x768") as display:
            def test():
                with Started(program, display):
                    if display.find_window("Error") is None:
                        display.screenshot(keep_as=WORK / "colour_flash-1024.png")
                        return "no message box \"Error\" appeared"
                    return None
            check(title, test)
    except Exception as error:
        results.record(title, "failed", f"{type(error).__name__}: {error}")


def ball_closed_by_keys(program, display):
    with Started(program, display) as started:
        window = display.find_window("The Bouncing Ball Program")
        if window is None:
            return "no window titled \"The Bouncing Ball Program\" appeared"
        fault = ball_sightings(display, window)
        if fault:
            return fault
        display.type_into(window, "alt+F4")
        status = started.wait()
        return None if status == 0 else f"after Alt+F4 it ended with {status}"


def ball_closed_from_outside(program, display):
    with Started(program, display) as started:
        if display.find_window("The Bouncing Ball Program") is None:
            return "no window titled \"The Bouncing Ball Program\" appeared"
        status = started.close_from_outside()
        return None if status == 0 else f"after taskkill it ended with {status}"


def message_box(program, display, key, expected_status):
    with Started(program, display) as started:
        window = display.find_window("My First Message Box")
        if window is None:
            return "no message box titled \"My First Message Box\" appeared"
        display.screenshot(keep_as=WORK / f"first_message_box-{key}.png")
        display.type_into(window, key)
        status = started.wait()
        return None if status == expected_status else f"after {key} it ended with {status}"


def colour_flash(program, display):
    # A 16-bit pixel value of 0 to 15 lies in the blue field; shown on the 24-bit
    # screen it is no red, no green and at most about half of full blue.
    def blue_fill(picture):
        red, green, blue = picture.raw[:3]
        if picture.raw != picture.raw[:3] * (picture.width * picture.height):
            return None
        return blue if red == 0 and green == 0 and blue <= 132 else None

    with Started(program, display) as started:
        if display.find_window("The Random Color Program") is None:
            return "no window titled \"The Random Color Program\" appeared"
        started_at = time.monotonic()
        fills, last = [], None
        # The first fill comes after 3 s, the next 3 s later: watch two of them.
        while time.monotonic() - started_at < 8.5:
            if display.has_window("Error"):
                display.screenshot(keep_as=WORK / "colour_flash-error.png")
                return "a set-up step failed: a message box \"Error\" appeared"
            if time.monotonic() - started_at > 3.5:
                picture = display.screenshot()
                last = picture
                fill = blue_fill(picture)
                if fill is None:
                    display.screenshot(keep_as=WORK / "colour_flash-wrong.png")
                    colours = sorted(picture.colours().items(), key=lambda c: -c[1])[:3]
                    return f"the screen is not one fill of the blue field: {colours}"
                fills.append(fill)
            time.sleep(0.5)
        if last is not None:
            display.screenshot(keep_as=WORK / "colour_flash.png")
        if started.process.poll() is not None:
            return f"it ended by itself with {started.process.returncode}"
        status = started.close_from_outside()
        if status != 0:
            return f"after taskkill it ended with {status}"
        return None if fills else "no fill was seen"


# ---------------------------------------------------------------- main


def main():
    began = time.monotonic()
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    wine.make_prefix(CONSOLE, WORK / "wineboot.log", fresh=True)
    print(f"A fresh wine prefix took {time.monotonic() - began:.0f} s.")

    programs = catalogue()
    console = [program for program in programs if program.kind != "window"]
    by_name = {program.name: program for program in programs}
    checks = [(f"build/{program.name}", lambda program=program: check_built(program))
              for program in programs]
    for program in console:
        try:
            files = transcript_files(program)
        except ValueError as error:
            checks.append((f"{program.group}/{program.name}/session", lambda error=error: str(error)))
            continue
        checks += [replay_check(program, path) for path in files]
    for title, name, placed, out, files in FILE_CASES:
        checks.append(file_check(title, by_name[name], placed, out, files))
    checks.append(assert_check(by_name["assert_demo"]))
    checks.append(pointer_check(by_name["pointer_peek"]))
    checks.append(detonation_check(by_name["minefield"]))
    checks.append(message_box_without_display(by_name["first_message_box"]))

    wine.start(CONSOLE)
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
            list(pool.map(lambda named: check(*named), checks))
    finally:
        wine.stop(CONSOLE)
    # The window programs get a wine of their own, started in their display,
    # so that its desktop belongs to that display.
    window_checks(programs)

    print(f"The Windows stage took {time.monotonic() - began:.0f} s; screenshots are in {WORK}.")
    return results.summary()


sys.exit(main())
