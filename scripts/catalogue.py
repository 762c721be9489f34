"""catalogue: the one reader of catalogue.tsv, for the collection's scripts.

Each row names a program: its group (the folder it lives in), its name, the idea
it shows, its kind (console, files or window), the learning step it belongs to,
its traits (aborts, exceptions) and its sources in reading order. The rows stand
in the learners' order. groups.tsv and steps.tsv beside it give the titles of the
groups and what each step teaches.

    import catalogue
    for program in catalogue.programs():
        print(program.group, program.name, program.step)
"""
import os
from typing import NamedTuple

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _rows(name):
    """The rows of the tab-separated file `name` beside catalogue.tsv, comments left out."""
    with open(os.path.join(TOP, name), encoding="utf-8") as table:
        return [line.rstrip("\n").split("\t") for line in table
                if line.strip() and not line.startswith("#")]


# The groups in the order of their folders, with their titles (groups.tsv).
GROUPS = dict(_rows("groups.tsv"))

# What each learning step teaches, for the README's learning path (steps.tsv); the steps
# themselves and their order come from catalogue.tsv.
STEPS = dict(_rows("steps.tsv"))


class Program(NamedTuple):
    group: str
    name: str
    idea: str
    kind: str
    step: str
    traits: tuple  # e.g. ("aborts", "exceptions"): what the tools need to know of it
    read: tuple  # its own sources in reading order, relative to its folder

    def has(self, trait):
        """True when the catalogue gives the program `trait`."""
        return trait in self.traits

    def sources(self):
        """The program's sources in reading order, as full paths."""
        return [os.path.normpath(os.path.join(self.folder, name)) for name in self.read]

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
    for group, name, idea, kind, step, traits, read in _rows("catalogue.tsv"):
        rows.append(Program(group, name, idea, kind, step,
                            tuple(trait for trait in traits.split(",") if trait != "-"),
                            tuple(read.split())))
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
