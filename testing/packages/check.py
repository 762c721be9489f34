#!/usr/bin/env python3
"""check: what the packages of the collection hold, and what they do once unpacked.

Usage: testing/packages/check.py   (testing/packages/run makes the packages first)

  deb/...   the Debian package of build/default: its files and Depends, then, unpacked
            with dpkg-deb -x into a temporary folder, the launcher's list, one program,
            the source pager, two file programs sharing the working folder, and the
            minefield's abort told in words
  zip/...   the zip of build/windows: its files and README, then, unpacked, the launcher
            under wine listing the programs and running hello_world, minefield, and
            roster_writer and roster_reader in one working folder; in a terminal,
            Ctrl-C stopping a program that waits for input, and the list answering
            after it; and alone, without its folders, telling to extract the zip
  notices/...  third-party.tsv against what we ship: every npm package the page's
            libraries bring, every runtime the Windows programs link statically, the
            LLVM whose C++ runtime the page's programs link, and the notices the page
            carries

The last line is "N passed, M failed"; the exit status is 1 on any failure.
"""
import gzip
import html
import json
import os
import re
import shlex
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
sys.path.insert(0, str(TOP / "testing"))
import catalogue  # noqa: E402
from checks import Checks  # noqa: E402
import minefield_walk  # noqa: E402
import notices  # noqa: E402
import wine  # noqa: E402

PROGRAMS = catalogue.programs()
STEPS = [title for title, _ in catalogue.steps()]
ROSTER = ["Copper Dragon", "Bronze Dragon", "Silver Dragon", "Gold Dragon"]
# Each library the window programs link, by the package that holds it.
WINDOW_LIBRARIES = ["libsdl2-2.0-0", "libgtk-3-0", "libx11-6", "libc6", "libstdc++6"]

checks = Checks()
check = checks.check


def missing(expected, present):
    """What of `expected` is not in `present`, said in a line; None when nothing is."""
    gone = sorted(set(expected) - set(present))
    if not gone:
        return None
    more = f" and {len(gone) - 8} more" if len(gone) > 8 else ""
    return f"missing: {', '.join(gone[:8])}{more}"


def expected_sources(root):
    """The sources and READMEs every program brings, under the package's source folder: the
    files the catalogue gives it to read, the shared code and the stand-in's headers."""
    files = [f"{root}/README.md", f"{root}/common/console.h", f"{root}/common/choice_menu.h",
             f"{root}/platform/window_services.h", f"{root}/platform/stand_in/win32.h"]
    for program in PROGRAMS:
        files += [f"{root}/{os.path.relpath(source, TOP)}" for source in program.sources()]
        files.append(f"{root}/{program.group}/{program.name}/README.md")
        files += [f"{root}/{path}" for path in task_files(program)]
    return files


def task_files(program):
    """A program's tasks as a package carries them: tasks.tsv and every check in tasks/
    (the transcripts, the files given and left), none of the reference changes."""
    folder = os.path.join(TOP, program.group, program.name)
    if not os.path.exists(os.path.join(folder, "tasks.tsv")):
        return []
    files = [os.path.join(program.group, program.name, "tasks.tsv")]
    for where, _, names in os.walk(os.path.join(folder, "tasks")):
        files += [os.path.relpath(os.path.join(where, name), TOP) for name in names
                  if not name.endswith(".patch")]
    return sorted(files)


def machinery(paths):
    """The faults of a package that carries the tests or their machinery."""
    kept_out = ("_test.cpp", "virtual_display.cpp", "virtual_display.h", "memory_backend.cpp",
                "harness.cpp", "harness.h", ".patch")
    return [f"a test or its machinery, or a task's reference change, went in: {path}"
            for path in paths if path.endswith(kept_out)]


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


def untold(readme, words):
    """What of `words` the README does not tell, said in a line; None when it tells all."""
    absent = [word for word in words if word not in readme]
    return f"the README does not tell {absent}" if absent else None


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
        faults += machinery(files)
        faults.append(missing([f"/usr/lib/teaching-collection/traces/{p.name}.json"
                               for p in PROGRAMS if p.kind != "window"], files))
        return "\n".join(fault for fault in faults if fault) or None

    def depends():
        field = subprocess.run(["dpkg-deb", "-f", str(deb), "Depends"], capture_output=True,
                               text=True, check=True).stdout
        named = {entry.split()[0] for entry in field.split(",") if entry.strip()}
        fault = missing(WINDOW_LIBRARIES, named)
        return f"Depends: {field.strip()}\n{fault}" if fault else None

    def lintian():
        done = subprocess.run(["lintian", str(deb)], capture_output=True, text=True)
        return None if done.returncode == 0 and not done.stdout \
            else f"lintian ended with {done.returncode}:\n{done.stdout}{done.stderr}"

    check("deb/contents: the launcher on the path, the 46 programs, sources, READMEs and traces",
          contents)
    check("deb/depends: Depends names the libraries the programs link", depends)
    check("deb/lintian: Debian's own checks find nothing to say", lintian)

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
        return untold(text, ["Ctrl-D", "Ctrl-C", "--help", "TEACHING_COLLECTION_FILES"])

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

    def manual():
        man = ["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8"]
        page = unpacked / "usr/share/man/man1/teaching-collection.1.gz"
        shown = subprocess.run(man + [str(page)], capture_output=True, text=True,
                               env=dict(env, MANWIDTH="80"))
        if shown.returncode != 0 or shown.stderr:
            return f"man says:\n{shown.stderr}"
        found = subprocess.run(["man", "-w", "teaching-collection"], capture_output=True,
                               text=True, env=dict(env, MANPATH=str(unpacked / "usr/share/man")))
        if found.stdout.strip() != str(page):
            return f"man -w finds {found.stdout!r}, not {page}"
        # What --help names of the environment and the files folder, the page names too,
        # read without man's bold and underline (each a character, a backspace, then it).
        text = re.sub(".\b", "", shown.stdout).replace("\u2010\n", "").replace("-\n", "-")
        help_text, status = run([launcher, "--help"], "", env)
        named = set(re.findall(r"\b[A-Z][A-Z_]{4,}[A-Z]\b|~/[\w-]+", help_text)) \
            if status == 0 else set()
        absent = sorted(word for word in named if word not in " ".join(text.split()))
        return f"the manual page does not name {absent}" if absent else None

    def changelog_and_copyright():
        doc = unpacked / "usr/share/doc/teaching-collection"
        with gzip.open(doc / "changelog.gz", "rt") as changelog:
            first = changelog.readline()
        version = subprocess.run(["dpkg-deb", "-f", str(deb), "Version"], capture_output=True,
                                 text=True, check=True).stdout.strip()
        if not first.startswith(f"teaching-collection ({version}) "):
            return f"the changelog begins {first!r}, the package is version {version}"
        with gzip.open(unpacked / "usr/share/man/man1/teaching-collection.1.gz", "rt") as page:
            if f'"teaching-collection {version}"' not in page.read():
                return f"the manual page's heading does not name version {version}"
        if (doc / "copyright").read_text() != notices.copyright_file():
            return "the copyright file is not the one third-party.tsv makes"
        return None

    check("deb/manual: man finds the launcher's page, which says what --help names", manual)
    check("deb/changelog: its version and the manual page's are the package's; the copyright "
          "file is made from third-party.tsv", changelog_and_copyright)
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
        faults += machinery(names)
        return "\n".join(fault for fault in faults if fault) or None

    def readme():
        text = zipfile.ZipFile(package).read(f"{top}/README.md").decode()
        if text.count("\n") != text.count("\r\n"):
            return "the README's line endings are not all CR LF"
        return untold(text, ["Extract All", "`cmd`", "Ctrl-Z, then Enter", "Ctrl-C",
                             "TEACHING_COLLECTION_FILES"])

    def notices_file():
        text = zipfile.ZipFile(package).read(f"{top}/NOTICES.txt").decode()
        return None if text == notices.text("zip") \
            else "NOTICES.txt is not the one third-party.tsv makes"

    check("zip/contents: the launcher, the 46 .exe, sources, READMEs and traces", contents)
    check("zip/readme: extract first, a console in the folder, Ctrl-Z; CR LF", readme)
    check("zip/notices: NOTICES.txt carries the notices of what the zip ships", notices_file)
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

        def stopped_with_ctrl_c():
            # In a terminal, as a learner's console is: Ctrl-C stops sum_two, the launcher
            # says so (under wine the status is 0), and the list it brings back (the one
            # sum_two was chosen from) runs sum_two again. Its normal end then waits for
            # Enter as ever: the q typed there goes back to the list, and only the next q
            # leaves.
            return wine.in_a_terminal(["wine", launcher], env, [
                ("q leaves): ", "sum_two\r"),
                ("Enter the first value to be summed:", "\x03"),
                ("sum_two was stopped with Ctrl+C (status 0).\n"
                 "Press Enter to go back to the list.", "\r"),
                ("q leaves): ", "sum_two\r"),
                ("Enter the first value to be summed:", "3\r"),
                ("Enter the second:", "4\r"),
                ("The sum is: 7\nsum_two ended normally (status 0).\n"
                 "Press Enter to go back to the list.", "q\r"),
                ("q leaves): ", "q\r")])

        def alone():
            # What File Explorer does with the launcher run from inside the zip.
            lonely = work / "zip-alone"
            lonely.mkdir()
            shutil.copy(launcher, lonely)
            done = subprocess.run(["wine", str(lonely / "teaching-collection.exe")],
                                  input=b"", capture_output=True, env=env, timeout=60)
            said = done.stderr.decode(errors="replace")
            told = "Extract the whole zip first" in said and "CMakeCache" not in said
            return None if told and done.returncode == 1 \
                else f"{said[-600:]!r}, status {done.returncode}"

        def watch():
            out, _ = run(["wine", launcher], "w hello_world\r\n\r\nq\r\nq\r\n", env)
            wanted = "hello_world, step 2 of "
            return None if wanted in out else f"no step 2 of hello_world's trace:\n{out[-800:]}"

        check("zip/list: the launcher lists every step under wine", listing)
        check("zip/alone: without its folders, the launcher says to extract the zip", alone)
        check("zip/hello_world: chosen from the list, it runs in the same console", hello_world)
        check("zip/watch: w and a name steps through the program's trace", watch)
        check("zip/minefield: the abort is told as meant", minefield)
        check("zip/files: roster_writer and roster_reader share the working folder", roster)
        check("zip/ctrl-c: a program stopped while it waits for input, the list answers",
              stopped_with_ctrl_c)
    finally:
        wine.stop(env)


# ---------------------------------------------------------------- third-party.tsv


def installed_version(package):
    """The upstream version of an installed Debian package, None when it is not installed."""
    done = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                          capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout:
        return None
    return done.stdout.split(":", 1)[-1].rsplit("-", 1)[0]


def statically_linked_packages(folder, suffix):
    """The Debian packages whose archives and objects the programs' links in the build
    FOLDER read, each link making a file ending in SUFFIX: each distinct link run again
    with the linker's --trace. Also the files read that no Debian package holds."""
    commands = subprocess.run(["ninja", "-C", str(folder), "-t", "commands"],
                              capture_output=True, text=True, check=True).stdout.splitlines()
    links, kinds = [], set()
    for command in commands:
        words = shlex.split(command.removeprefix(": && ").removesuffix(" && :"))
        if "-o" not in words or not words[words.index("-o") + 1].endswith(suffix):
            continue
        made = words[words.index("-o") + 1]
        # Links that differ only in their objects and archives read the same runtime.
        kind = tuple(word for word in words
                     if not word.endswith((".o", ".obj", ".a")) and word != made)
        if kind not in kinds:
            kinds.add(kind)
            links.append(words)
    files = set()
    with tempfile.TemporaryDirectory(prefix="package-links-") as scratch:
        for words in links:
            out = words.index("-o") + 1
            words = words[:out] + [str(Path(scratch) / f"linked{suffix}")] + words[out + 1:]
            traced = subprocess.run(words + ["-Wl,--trace"], cwd=folder, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, check=True).stdout
            for line in traced.splitlines():
                path = Path(line.split("(")[0].strip())
                if path.is_absolute() and path.exists():
                    files.add(str(path.resolve()))
    owners = subprocess.run(["dpkg", "-S"] + sorted(files), capture_output=True, text=True)
    packages = {line.split(":")[0] for line in owners.stdout.splitlines()}
    unowned = files - {line.split(": ", 1)[1] for line in owners.stdout.splitlines()}
    return packages, unowned


def check_list():
    parts = notices.parts()

    def npm():
        lock = json.loads((TOP / "package-lock.json").read_text())
        shipped = {path.removeprefix("node_modules/"): entry["version"]
                   for path, entry in lock["packages"].items()
                   if path.startswith("node_modules/") and not entry.get("dev")}
        rows = {part.name: part.version for part in parts if part.origin == "npm"}
        faults = [f"{name} {version} is in package-lock.json but has no row"
                  for name, version in shipped.items() if name not in rows]
        faults += [f"{name}: the row says {rows[name]}, package-lock.json {version}"
                   for name, version in shipped.items() if name in rows and rows[name] != version]
        faults += [f"{name} has a row but is not in package-lock.json"
                   for name in rows if name not in shipped]
        return "\n".join(faults) or None

    def static(folder, suffix, place, programs):
        packages, unowned = statically_linked_packages(TOP / "build" / folder, suffix)
        rows = {part.debian_package for part in parts if place in part.goes}
        faults = [f"{programs} link {package}'s files, but no row sends it to the {place}"
                  for package in sorted(packages) if package not in rows]
        faults += [f"the link reads {path}, which no Debian package holds"
                   for path in sorted(unowned)]
        return "\n".join(faults) or None

    # The page's programs link the compiler's own libraries (its npm package's row) and
    # the C++ runtime that web/build/compiler/exception-runtime builds from LLVM's source: a row
    # must name a Debian package of that LLVM (its version is checked below).
    def page_runtime():
        script = (TOP / "web/build/compiler/exception-runtime").read_text()
        llvm = re.search(r"SOURCE_PACKAGE = 'llvm-toolchain-(\d+)'", script).group(1)
        named = [part.name for part in parts if "page" in part.goes and part.debian_package
                 and re.search(rf"-{llvm}-", part.debian_package)]
        return None if named else (f"the page's programs link LLVM {llvm}'s C++ runtime, but "
                                   f"no page row names a Debian package of LLVM {llvm}")

    def versions():
        faults = []
        for part in parts:
            if part.debian_package is None:
                continue
            version = installed_version(part.debian_package)
            if version is None:
                if "page" not in part.goes:  # the page's parts are only there for the web build
                    faults.append(f"{part.debian_package} of {part.name} is not installed")
            elif not re.fullmatch(re.escape(part.version) + r"([~+].*)?", version):
                faults.append(f"{part.name}: the row says {part.version}, "
                              f"{part.debian_package} is {version}")
        missing_texts = [str(path) for part in parts for path in part.texts
                         if part.goes and not os.path.exists(path)
                         and (part.origin == "npm" or installed_version(part.debian_package))]
        faults += [f"no licence text at {path}" for path in missing_texts]
        return "\n".join(faults) or None

    def page():
        with tempfile.TemporaryDirectory(prefix="package-site-") as site:
            done = subprocess.run([sys.executable, str(TOP / "web/build/make-site"), site],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                return f"make-site failed:\n{done.stderr}"
            text = (Path(site) / "notices.html").read_text()
            index = (Path(site) / "index.html").read_text()
        absent = [part.name for part in notices.shipped_in("page")
                  if html.escape(part.name) not in text]
        if 'href="notices.html"' not in index:
            return "index.html has no link to notices.html"
        return f"notices.html does not name {absent}" if absent else None

    check("notices/npm: every package the page's libraries bring has a row, at its version", npm)
    check("notices/static-zip: every runtime the Windows programs link statically has a row",
          lambda: static("windows", ".exe", "zip", "the Windows programs"))
    check("notices/page-runtime: the LLVM whose C++ runtime the page's programs link has a row",
          page_runtime)
    check("notices/versions: the Debian packages' rows name their installed versions", versions)
    check("notices/page: make-site vendors only listed packages and its notices.html names "
          "them", page)


def main():
    began = time.monotonic()
    check_list()
    with tempfile.TemporaryDirectory(prefix="package-check-") as work:
        check_deb(Path(work))
        check_zip(Path(work))
    print(f"The package checks took {time.monotonic() - began:.0f} s.")
    return checks.summary()


sys.exit(main())
