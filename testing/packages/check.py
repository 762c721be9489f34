#!/usr/bin/env python3
"""check: what the packages of the collection hold, and what they do once unpacked.

Usage: testing/packages/check.py   (testing/packages/run makes the packages first)

  deb/...   the Debian package of build/default: its files and Depends, then, unpacked
            with dpkg-deb -x into a temporary folder, the launcher's list, one program,
            the source pager, two file programs sharing the working folder, and the
            minefield's abort told in words
  zip/...   the zip of build/windows: its files, then, unpacked, the launcher under wine
            listing the programs and running hello_world, minefield, and roster_writer
            and roster_reader in one working folder

The last line is "N passed, M failed"; the exit status is 1 on any failure.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(TOP / "scripts"))
sys.path.insert(0, str(TOP / "testing" / "wine"))
import catalogue  # noqa: E402
import minefield_walk  # noqa: E402
import wine  # noqa: E402

PROGRAMS = catalogue.programs()
STEPS = [title for title, _ in catalogue.steps()]
ROSTER = ["Copper Dragon", "Bronze Dragon", "Silver Dragon", "Gold Dragon"]
# Each library the window programs link, by the package that holds it.
WINDOW_LIBRARIES = ["libsdl2-2.0-0", "libgtk-3-0", "libx11-6", "libc6", "libstdc++6"]

counts = {"passed": 0, "failed": 0}


def check(name, test):
    """Runs one check: None from it means passed, any text is why it failed."""
    began = time.monotonic()
    try:
        verdict = test()
    except Exception as error:  # a check that breaks is a failed check
        verdict = f"{type(error).__name__}: {error}"
    took = f"({time.monotonic() - began:.1f} s)"
    if verdict is None:
        counts["passed"] += 1
        print(f"ok   {name} {took}")
    else:
        counts["failed"] += 1
        print(f"FAIL {name} {took}\n     " + verdict.rstrip().replace("\n", "\n     "))
    sys.stdout.flush()


def missing(expected, present):
    """What of `expected` is not in `present`, said in a line; None when nothing is."""
    gone = sorted(set(expected) - set(present))
    if not gone:
        return None
    more = f" and {len(gone) - 8} more" if len(gone) > 8 else ""
    return f"missing: {', '.join(gone[:8])}{more}"


def expected_sources(root):
    """The sources and READMEs every program brings, under the package's source folder."""
    files = [f"{root}/README.md"]
    for program in PROGRAMS:
        files += [f"{root}/{program.group}/{program.name}/main.cpp",
                  f"{root}/{program.group}/{program.name}/README.md"]
    return files


def run(command, typed="", env=None, cwd=None, timeout=60):
    done = subprocess.run(command, input=typed.encode(), capture_output=True, env=env, cwd=cwd,
                          timeout=timeout)
    return done.stdout.decode(errors="replace"), done.returncode


def newest_package(folder, pattern, name):
    """The newest package in build/FOLDER/packages, its size said; None, with the check
    NAME/made failed, when none was made."""
    made = sorted((TOP / "build" / folder / "packages").glob(pattern))
    if not made:
        check(f"{name}/made", lambda: f"build/{folder}/packages holds no {pattern}")
        return None
    print(f"{made[-1].name}: {made[-1].stat().st_size / 1e6:.2f} MB")
    return made[-1]


def walked_to_the_abort(command, env, newline, ending, status_wanted):
    """The verdict on minefield played to a mine that goes off: its output ends with
    `ending` and its exit status is `status_wanted`."""
    out, status = minefield_walk.walk_until_a_mine_goes_off(command, env, newline)
    text = out.decode(errors="replace")
    return None if text.endswith(ending) and status == status_wanted \
        else f"the end was {text[-200:]!r}, status {status}"


def shows_the_list(out):
    absent = [step for step in STEPS if step not in out]
    if f"The teaching collection: {len(PROGRAMS)} small C++ programs" not in out or absent:
        return f"the list of steps is not whole (missing {absent}):\n{out[:600]}"
    return None


# ---------------------------------------------------------------- the Debian package


def check_deb(work):
    deb = newest_package("default", "teaching-collection_*.deb", "deb")
    if deb is None:
        return

    def contents():
        listing = subprocess.run(["dpkg-deb", "-c", str(deb)], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        files = {line.split()[-1].lstrip("."): line.split()[0] for line in listing
                 if not line.startswith("d")}
        commands = sorted(path for path in files if path.startswith("/usr/bin/"))
        if commands != ["/usr/bin/teaching-collection"]:
            return f"the commands on the path are {commands}, not the launcher alone"
        programs = [f"/usr/lib/teaching-collection/{p.name}" for p in PROGRAMS]
        faults = [missing(programs + ["/usr/lib/teaching-collection/catalogue.tsv"], files),
                  missing(expected_sources("/usr/share/doc/teaching-collection"), files)]
        faults += [f"{path} is not executable ({files[path]})" for path in programs
                   if path in files and "x" not in files[path]]
        faults += [f"a test went in: {path}" for path in files if path.endswith("_test.cpp")]
        faults.append(missing([f"/usr/lib/teaching-collection/traces/{p.name}.json"
                               for p in PROGRAMS if p.kind != "window"], files))
        return "\n".join(fault for fault in faults if fault) or None

    def depends():
        field = subprocess.run(["dpkg-deb", "-f", str(deb), "Depends"], capture_output=True,
                               text=True, check=True).stdout
        named = {entry.split()[0] for entry in field.split(",") if entry.strip()}
        fault = missing(WINDOW_LIBRARIES, named)
        return f"Depends: {field.strip()}\n{fault}" if fault else None

    check("deb/contents: the launcher on the path, the 46 programs, sources, READMEs and traces",
          contents)
    check("deb/depends: Depends names the libraries the programs link", depends)

    unpacked = work / "deb"
    subprocess.run(["dpkg-deb", "-x", str(deb), str(unpacked)], check=True)
    home = work / "deb-home"
    home.mkdir()
    env = dict(os.environ, HOME=str(home))
    env.pop("DISPLAY", None)
    launcher = str(unpacked / "usr/bin/teaching-collection")
    files = home / "teaching-collection-files"

    def readme():
        text = (unpacked / "usr/share/doc/teaching-collection/README.md").read_text()
        if "./play" in text or "teaching-collection" not in text:
            return "the README does not speak of the installed launcher:\n" + text[:400]
        return None

    def listing():
        out, status = run([launcher], "q\n", env)
        return shows_the_list(out) or (None if status == 0 else f"it ended with {status}")

    def hello_world():
        out, status = run([launcher, "hello_world"], "", env)
        expected = "\nHello World!!!\nhello_world ended normally (status 0).\n"
        return None if (out, status) == (expected, 0) else f"{out!r}, status {status}"

    def source():
        out, _ = run([launcher], "1\ns1\n\n\nq\n", env)
        wanted = "main.cpp ("
        return None if wanted in out and "// hello_world: the first program." in out \
            else f"no numbered source of hello_world:\n{out[-800:]}"

    def watch():
        out, _ = run([launcher], "w hello_world\n\nq\nq\n", env)
        wanted = "hello_world, step 2 of "
        return None if wanted in out else f"no step 2 of hello_world's trace:\n{out[-800:]}"

    def roster():
        run([launcher, "roster_writer"], "", env)
        out, status = run([launcher, "roster_reader"], "", env)
        if not all(name in out for name in ROSTER) or status != 0:
            return f"roster_reader found no roster: {out!r}, status {status}"
        return None if (files / "dragons.txt").exists() else f"no dragons.txt in {files}"

    def minefield():
        ending = "Ka-boom!!!\n\nminefield ended by abort, as this program means to (SIGABRT).\n"
        return walked_to_the_abort([launcher, "minefield"], env, "\n", ending, 134)

    check("deb/readme: the installed README speaks of the launcher", readme)
    check("deb/list: the unpacked launcher lists every step", listing)
    check("deb/hello_world: runs and is told to have ended normally", hello_world)
    check("deb/source: s and a number shows the numbered source", source)
    check("deb/watch: w and a name steps through the program's trace", watch)
    check("deb/files: roster_writer and roster_reader share the working folder", roster)
    check("deb/minefield: the abort is told as meant", minefield)


# ---------------------------------------------------------------- the Windows zip


def check_zip(work):
    package = newest_package("windows", "teaching-collection-*-windows.zip", "zip")
    if package is None:
        return
    top = package.name[: -len(".zip")]

    def contents():
        names = zipfile.ZipFile(package).namelist()
        programs = [f"{top}/programs/{p.name}.exe" for p in PROGRAMS]
        faults = [missing([f"{top}/teaching-collection.exe", f"{top}/programs/catalogue.tsv"]
                          + programs, names),
                  missing(expected_sources(f"{top}/source")[1:] + [f"{top}/README.md"], names),
                  missing([f"{top}/programs/traces/{p.name}.json" for p in PROGRAMS
                           if p.kind != "window"], names)]
        return "\n".join(fault for fault in faults if fault) or None

    check("zip/contents: the launcher, the 46 .exe, sources, READMEs and traces", contents)
    zipfile.ZipFile(package).extractall(work / "zip")
    folder = work / "zip" / top
    launcher = str(folder / "teaching-collection.exe")

    prefix = TOP / "build/windows/packages-wine-prefix"
    env = wine.environment(prefix)
    wine.make_prefix(env, TOP / "build/windows/packages-wineboot.log")
    wine.start(env)
    try:
        # The programs' working folder is in the Windows user's home, in the prefix.
        users = prefix / "drive_c/users"
        for working in users.glob("*/teaching-collection-files"):
            shutil.rmtree(working)

        def listing():
            out, status = run(["wine", launcher], "q\r\n", env, timeout=120)
            return shows_the_list(out) or (None if status == 0 else f"it ended with {status}")

        def hello_world():
            out, status = run(["wine", launcher], "1\r\n1\r\n\r\nq\r\n", env)
            ending = "\r\nHello World!!!\r\nhello_world ended normally (status 0).\r\n" \
                     "Press Enter to go back to the list."
            return None if ending in out and status == 0 else f"{out[-600:]!r}, status {status}"

        def minefield():
            ending = "Ka-boom!!!\r\n\r\nminefield ended by abort, as this program means to " \
                     "(status 3).\r\n"
            return walked_to_the_abort(["wine", launcher, "minefield"], env, "\r\n", ending, 3)

        def roster():
            files_step = STEPS.index("files") + 1
            out, status = run(["wine", launcher], f"{files_step}\r\n1\r\n\r\n2\r\n\r\nq\r\n", env)
            if "\r\n".join(ROSTER) not in out or status != 0:
                return f"roster_reader did not find the roster: {out[-600:]!r}, status {status}"
            rosters = list(users.glob("*/teaching-collection-files/dragons.txt"))
            return None if rosters else f"no teaching-collection-files/dragons.txt under {users}"

        def watch():
            out, _ = run(["wine", launcher], "w hello_world\r\n\r\nq\r\nq\r\n", env)
            wanted = "hello_world, step 2 of "
            return None if wanted in out else f"no step 2 of hello_world's trace:\n{out[-800:]}"

        check("zip/list: the launcher lists every step under wine", listing)
        check("zip/hello_world: chosen from the list, it runs in the same console", hello_world)
        check("zip/watch: w and a name steps through the program's trace", watch)
        check("zip/minefield: the abort is told as meant", minefield)
        check("zip/files: roster_writer and roster_reader share the working folder", roster)
    finally:
        wine.stop(env)


def main():
    began = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="package-check-") as work:
        check_deb(Path(work))
        check_zip(Path(work))
    print(f"The package checks took {time.monotonic() - began:.0f} s.")
    print(f"{counts['passed']} passed, {counts['failed']} failed")
    return 1 if counts["failed"] else 0


sys.exit(main())
