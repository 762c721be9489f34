"""checks: how the Python stages (wine, packages, traces) run a check and count it, the
one way: a check is a function that returns None when it passed, "skip: why" when it
cannot be made here, and any other text as the reason it failed; a check that raises
fails with what it raised. Each is told on a line of its own ("ok", "skip", "FAIL" and
the reason indented below), and the stage ends with the line that run-tests counts:

    checks = Checks()
    checks.check("deb/list: the launcher lists every step", listing)
    sys.exit(checks.summary())    # "N passed, M failed" (", K skipped" when any were)

Checks may run on several threads at once.
"""
import sys
import threading
import time


class Checks:
    def __init__(self):
        self.lock = threading.Lock()
        self.counts = {"passed": 0, "failed": 0, "skipped": 0}

    def record(self, name, outcome, detail=""):
        """Counts and tells one result: outcome is "passed", "failed" or "skipped"."""
        with self.lock:
            self.counts[outcome] += 1
            mark = {"passed": "ok  ", "failed": "FAIL", "skipped": "skip"}[outcome]
            print(f"{mark} {name}" + (f": {detail}" if detail and outcome == "skipped" else ""))
            if outcome == "failed" and detail:
                print("     " + detail.rstrip().replace("\n", "\n     "))
            sys.stdout.flush()

    def passed(self, number):
        """Counts `number` checks that passed and were told elsewhere (a unittest run)."""
        with self.lock:
            self.counts["passed"] += number

    def check(self, name, test):
        """Runs one check and records it, with the seconds it took."""
        began = time.monotonic()
        try:
            verdict = test()
        except Exception as error:  # a check that breaks is a failed check
            verdict = f"{type(error).__name__}: {error}"
        took = f" ({time.monotonic() - began:.1f} s)"
        if verdict is None:
            self.record(name + took, "passed")
        elif verdict.startswith("skip: "):
            self.record(name, "skipped", verdict[len("skip: "):])
        else:
            self.record(name + took, "failed", verdict)

    def summary(self):
        """Prints the counts; gives the stage's exit status, 1 when any check failed."""
        counts = self.counts
        skipped = f", {counts['skipped']} skipped" if counts["skipped"] else ""
        print(f"{counts['passed']} passed, {counts['failed']} failed{skipped}")
        return 1 if counts["failed"] else 0
