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

# What each learning step teaches, for the README's learning path; the steps
# themselves and their order come from catalogue.tsv.
STEPS = {
    "the first program": "The smallest whole program: a `main` that writes one line with "
                         "`std::cout` and returns 0.",
    "output": "Writing text: a string that exists for the whole program, written in a loop, "
              "and classes whose member functions write the lines, one calling another or one "
              "object made of two smaller ones.",
    "variables and arithmetic": "Variables of the number types (`int`, `unsigned`, `short`, "
                                "`float`, `double`) and arithmetic on them: wrap-around past "
                                "the largest value, integer division and remainder, floating "
                                "results in six digits, increments.",
    "input": "Reading the player's answers through the shared reading rules: a word written "
             "back, and yes-or-no answers that decide what comes next.",
    "branches and menus": "`if` and `switch` over a chosen number, and the numbered menu that "
                          "asks again until the choice is valid; then a story played as a "
                          "loop over scenes, and a menu built from a shop's stock.",
    "loops": "`for` and `while` loops that count, nest and repeat until a condition holds; the "
             "games add random draws seeded from the clock.",
    "functions and scope": "Calling functions of the program's own, a static local that "
                           "keeps its value between calls, variables of the same name in "
                           "different scopes, and parameters passed by value.",
    "pointers and arrays": "Addresses and the pointers that hold them, a two-dimensional array "
                           "filled by nested loops, and a board made once on the free store.",
    "classes": "Classes with data and member functions: a class-wide member, a record changed "
               "through a reference, accessors that return references, a derived class, "
               "objects that check their own state, and a game with one object per player.",
    "files": "Text and binary files: writing the dragon roster and reading it line by line, "
             "measuring it by seeking, copying it byte by byte, and a cipher pass over its "
             "bytes.",
    "exceptions": "When things go wrong: exceptions thrown and caught by type, with a "
                  "termination handler, and an assertion that stops the program.",
    "window programs": "Programs driven by the windowing system: a message box, a window with "
                       "a message loop, a timer and brushes, and a full-screen display with a "
                       "back buffer.",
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
