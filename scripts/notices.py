#!/usr/bin/env python3
"""notices: the one reader of third-party.tsv, and the notices made from it.

Each row of third-party.tsv names a part of other people's work that we ship: its name,
version and licence, where it goes (the page, the zip, the Debian package) and where its
licence text is found. What goes somewhere carries the notices of its parts:

    scripts/notices.py text zip OUT      NOTICES.txt of the zip: the collection's licence,
                                         then each part with its licence text
    scripts/notices.py copyright OUT     the Debian package's copyright file, in Debian's
                                         machine-readable form

web/build/make-site makes the page's notices.html with html() below.
"""
import html as markup
import os
import re
import sys
from typing import NamedTuple

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(TOP, "third-party.tsv")
MODULES = os.path.join(TOP, "node_modules")
# The collection's own licence.
LICENSE = os.path.join(TOP, "LICENSE")
PLACES = ("page", "zip", "package")


class Part(NamedTuple):
    name: str
    version: str
    licence: str
    goes: tuple  # some of PLACES; empty for a part that ships nowhere
    origin: str  # "npm", or "debian:PACKAGE"
    texts: tuple  # the licence files, as paths

    @property
    def debian_package(self):
        return self.origin.split(":", 1)[1] if self.origin.startswith("debian:") else None

    @property
    def where_from(self):
        if self.origin == "npm":
            return f"the npm package {self.name}"
        return f"Debian's package {self.debian_package}"


def parts():
    """The rows of third-party.tsv, in its order; a malformed row stops with its line."""
    found = []
    with open(LIST, encoding="utf-8") as rows:
        for number, line in enumerate(rows, 1):
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 6:
                sys.exit(f"third-party.tsv:{number}: {len(fields)} fields, not 6")
            name, version, licence, goes, origin, texts = fields
            places = () if goes == "-" else tuple(goes.split(","))
            if any(place not in PLACES for place in places):
                sys.exit(f"third-party.tsv:{number}: goes to {goes!r}, not to {PLACES} or -")
            if origin != "npm" and not origin.startswith("debian:"):
                sys.exit(f"third-party.tsv:{number}: origin {origin!r} is not npm or debian:")
            folder = os.path.join(MODULES, name) if origin == "npm" else "/"
            # A text of our own (for a package that ships none) is named from the top: ./...
            found.append(Part(name, version, licence, places, origin,
                              tuple(os.path.join(TOP if text.startswith("./") else folder, text)
                                    for text in texts.split())))
    return found


def shipped_in(place):
    return [part for part in parts() if place in part.goes]


def licence_text(part):
    """The licence files of a part, one after the other."""
    texts = []
    for path in part.texts:
        with open(path, encoding="utf-8", errors="replace") as text:
            texts.append(text.read().rstrip() + "\n")
    return "\n".join(texts)


def collection_licence():
    with open(LICENSE, encoding="utf-8") as text:
        return text.read()


def text(place):
    """The plain-text notices of what goes in `place`."""
    rule = "=" * 76 + "\n"
    out = ["The teaching collection\n", rule, collection_licence()]
    shipped = shipped_in(place)
    if shipped:
        out.append("\nIt carries the work of others, each under its own licence:\n\n")
        out += [f"  {part.name} {part.version}, under {part.licence}\n" for part in shipped]
    for part in shipped:
        out += ["\n", rule, f"{part.name} {part.version}, from {part.where_from}\n",
                f"Licence: {part.licence}\n", rule, licence_text(part)]
    return "".join(out)


def html(place="page"):
    """The notices page of the site: the same as text(), as a page of its own."""
    shipped = shipped_in(place)
    out = ['<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n',
           '<meta name="viewport" content="width=device-width, initial-scale=1">\n',
           "<title>Notices: the teaching collection</title>\n",
           "<style>\nbody { font-family: system-ui, sans-serif; line-height: 1.5; margin: 0 auto;"
           " max-width: 50rem; padding: 1rem; }\n"
           "pre { white-space: pre-wrap; overflow-wrap: anywhere; font-size: 0.85rem;"
           " background: #f4f4f4; padding: 0.75rem; }\n</style>\n</head>\n<body>\n",
           "<main>\n<h1>Notices</h1>\n",
           '<p><a href="index.html">Back to the collection</a></p>\n',
           "<p>This page carries the work of others, each under its own licence:</p>\n<ul>\n"]
    out += [f'<li><a href="#part-{index}">{markup.escape(part.name)} {part.version}</a> '
            f"under {markup.escape(part.licence)}</li>\n" for index, part in enumerate(shipped, 1)]
    out.append("</ul>\n<h2>The teaching collection</h2>\n")
    out.append(f"<pre>{markup.escape(collection_licence())}</pre>\n")
    for index, part in enumerate(shipped, 1):
        out += [f'<h2 id="part-{index}">{markup.escape(part.name)} {part.version}</h2>\n',
                f"<p>From {markup.escape(part.where_from)}; licence: "
                f"{markup.escape(part.licence)}.</p>\n",
                f"<pre>{markup.escape(licence_text(part))}</pre>\n"]
    out.append("</main>\n</body>\n</html>\n")
    return "".join(out)


def copyright_field(text):
    """`text` as the body of a field of a Debian control-style file: each line indented
    by one space, an empty line as " ."."""
    return "".join(f" {line}\n" if line.strip() else " .\n"
                   for line in text.rstrip().splitlines())


def copyright_file():
    """The Debian package's copyright file in Debian's machine-readable form: the
    collection's own files under its licence, then any part linked into the programs."""
    licence = collection_licence()
    holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.MULTILINE).group(1)
    out = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n",
           "Upstream-Name: teaching-collection\n",
           "Comment: The launcher, the programs and their sources are the collection's own.\n"
           " The programs link the system's C and C++ runtime libraries as shared\n"
           " libraries (see Depends); what they carry of others' work is named below.\n"
           if shipped_in("package") else
           "Comment: The launcher, the programs and their sources are the collection's own.\n"
           " The programs link the system's C and C++ runtime libraries as shared\n"
           " libraries (see Depends), so the package carries no copy of them.\n",
           "\nFiles: *\n", f"Copyright: {holder}\n", "License: Expat\n",
           copyright_field(licence.split("\n\n", 1)[1])]
    for part in shipped_in("package"):
        out += ["\nFiles: usr/lib/teaching-collection/*\n",
                f"Copyright: the authors of {part.name} {part.version}\n",
                f"License: {part.licence}\n", copyright_field(licence_text(part)),
                f"Comment: {part.name} from {part.where_from}, linked into the programs.\n"]
    return "".join(out)


def main():
    made = {"text": lambda args: text(*args), "copyright": lambda args: copyright_file()}
    if len(sys.argv) < 3 or sys.argv[1] not in made:
        sys.exit("usage: notices.py text PLACE OUT | notices.py copyright OUT")
    with open(sys.argv[-1], "w", encoding="utf-8") as out:
        out.write(made[sys.argv[1]](sys.argv[2:-1]))


if __name__ == "__main__":
    main()
