"""catalogue: the one reader of catalogue.tsv, for the collection's scripts.

Each row names a program: its group (the folder it lives in), its name, the idea
it shows, its kind (console, files or window) and the learning step it belongs
to. The rows stand in the learners' order.

    import catalogue
    for program in catalogue.programs():
        print(program.group, program.name, program.step)
"""
import os
from typing import NamedTuple

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The groups in the order of their folders, with their titles.
GROUPS = {
    "adventures": "Text adventures and choice stories",
    "strategy": "Trading, strategy and betting games",
    "games": "Board and number games",
    "classes": "Classes and objects",
    "files": "File programs",
    "fundamentals": "Language fundamentals",
    "windows": "Window programs",
}


class Program(NamedTuple):
    group: str
    name: str
    idea: str
    kind: str
    step: str

    @property
    def folder(self):
        """The program's folder: its source, its tests and its README."""
        return os.path.join(TOP, self.group, self.name)

    def built(self, build):
        """Where the program stands in the build folder `build`."""
        return os.path.join(build, self.group, self.name, self.name)


def programs():
    """Every program, in the learners' order."""
    rows = []
    with open(os.path.join(TOP, "catalogue.tsv"), encoding="utf-8") as catalogue:
        for line in catalogue:
            if line.strip() and not line.startswith("#"):
                rows.append(Program(*line.rstrip("\n").split("\t")))
    return rows


def by_group():
    """Every program, group by group in the order of GROUPS."""
    rows = programs()
    return [program for group in GROUPS for program in rows if program.group == group]


def steps():
    """The learning steps in order, each with its programs."""
    order = {}
    for program in programs():
        order.setdefault(program.step, []).append(program)
    return list(order.items())


def find(name):
    """The program called `name`."""
    return next(program for program in programs() if program.name == name)
