"""Facts that the recorded traces must show, from programs where a wrong trace would show.

Run by testing/traces/run after the trace build has recorded and checked every
README trace (build/trace/traces/). TRACE_BUILD names another trace build;
PAGE_TRACES a folder of README traces that the page recorded (NAME.json), whose
facts are tested then, but for those of runs that only gdb records here.
"""
import copy
import importlib.machinery
import importlib.util
import json
import os
import subprocess
import sys
import unittest
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("TRACE_BUILD", TOP / "build" / "trace"))
TRACE = TOP / "testing" / "traces" / "trace"


def load_trace_tool():
    loader = importlib.machinery.SourceFileLoader("trace_tool", str(TRACE))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


trace_tool = load_trace_tool()


PAGE_TRACES = os.environ.get("PAGE_TRACES")


def readme_trace(name):
    folder = Path(PAGE_TRACES) if PAGE_TRACES else BUILD / "traces"
    return json.loads((folder / f"{name}.json").read_text(encoding="utf-8"))


def recorded(*arguments):
    if PAGE_TRACES:
        raise unittest.SkipTest("a run that gdb records")
    run = subprocess.run([sys.executable, str(TRACE), "--build", str(BUILD), *arguments],
                         capture_output=True, text=True, check=True)
    return json.loads(run.stdout)


def variables(frame):
    return {entry["name"]: entry for entry in frame["variables"]}


def member(entry, name):
    return next(item for item in entry["members"] if item["name"] == name)


def source_line(trace, step):
    return trace["sources"][step["file"]].split("\n")[step["line"] - 1]


def steps_in(trace, function):
    return [step for step in trace["steps"] if step["frames"][0]["function"] == function]


class TimesTable(unittest.TestCase):
    def test_each_product_is_written_at_its_row_and_column(self):
        trace = readme_trace("times_table")
        products = [step for step in trace["steps"] if "row * column" in source_line(trace, step)]
        seen = set()
        for step in products:
            shown = variables(step["frames"][0])
            row, column = int(shown["row"]["value"]), int(shown["column"]["value"])
            self.assertEqual(step["wrote"], f"{row * column}\t")
            seen.add((row, column))
        self.assertEqual(seen, {(row, column) for row in range(1, 10) for column in range(1, 10)})
        self.assertEqual(len(products), 81)


class PointerPeek(unittest.TestCase):
    def test_the_pointer_is_shown_pointing_at_its_variable(self):
        trace = readme_trace("pointer_peek")
        with_pointer = [variables(step["frames"][-1]) for step in trace["steps"]
                        if "a_pointer" in variables(step["frames"][-1])]
        self.assertTrue(with_pointer)
        for shown in with_pointer:
            self.assertEqual(shown["a_pointer"]["points_to"], "an_int")
            self.assertEqual(shown["a_pointer"]["type"], "int *")
        # The address it holds is the one the program passes for &an_int.
        first_call = steps_in(trace, "address_text")[0]
        passed = variables(first_call["frames"][0])["address"]["value"]
        self.assertEqual(with_pointer[0]["a_pointer"]["value"], passed)


class QuiverCheck(unittest.TestCase):
    def test_a_member_function_changes_its_object(self):
        trace = readme_trace("quiver_check")
        draw = steps_in(trace, "Bow::draw")
        states = [member(variables(step["frames"][0])["this"], "drawn_")["value"] for step in draw]
        self.assertEqual(states[0], "false")
        self.assertIn("true", states)
        turned = draw[states.index("true")]
        self.assertTrue(variables(turned["frames"][0])["this"].get("changed"))
        # The caller's object is the same one: after draw, its member is true there too.
        after = trace["steps"][trace["steps"].index(draw[-1]) + 1]
        caller = after["frames"][0]
        bow = next(entry for entry in caller["variables"] if entry["type"] == "Bow")
        self.assertEqual(member(bow, "drawn_")["value"], "true")


class ScopeDemo(unittest.TestCase):
    def test_two_variables_called_a_in_two_frames(self):
        trace = readme_trace("scope_demo")
        inside = [step for step in steps_in(trace, "subtract")
                  if variables(step["frames"][0])["a"]["value"] == "7"]
        self.assertTrue(inside)
        step = inside[0]
        self.assertEqual([frame["function"] for frame in step["frames"]], ["subtract", "main"])
        self.assertTrue(variables(step["frames"][0])["a"]["parameter"])
        self.assertEqual(variables(step["frames"][1])["a"]["value"], "5")
        self.assertEqual([entry["name"] for entry in step["globals"]], ["global"])
        last = trace["steps"][-1]
        self.assertEqual(variables(last["frames"][0])["a"]["value"], "5")
        self.assertEqual(last["globals"][0]["value"], "9")


class StaticLocal(unittest.TestCase):
    def test_the_static_keeps_its_value_and_the_local_starts_again(self):
        trace = readme_trace("static_local")
        calls = [step for step in trace["steps"]
                 if step["frames"][0]["function"] == "increment_static" and
                 step["line"] == steps_in(trace, "increment_static")[0]["line"]]
        on_entry = [variables(step["frames"][0])["counter"] for step in calls]
        self.assertEqual([entry["value"] for entry in on_entry],
                         [str(count) for count in range(len(calls))])
        self.assertTrue(all(entry.get("static") for entry in on_entry))
        self.assertGreater(len(calls), 2)
        local = [variables(step["frames"][0]).get("counter")
                 for step in steps_in(trace, "increment_local")]
        first_shown = [entry["value"] for previous, entry in zip([None] + local, local)
                       if entry is not None and previous is None]
        self.assertEqual(first_shown, ["0"] * len(calls))
        self.assertFalse(any(entry.get("static") for entry in local if entry))


class GoblinCaves(unittest.TestCase):
    def test_a_parameter_changed_by_value_leaves_the_next_call_alone(self):
        trace = readme_trace("goblin_caves")
        rooms = steps_in(trace, "explore_room")
        calls, previous = [], None
        for step in rooms:
            index = trace["steps"].index(step)
            if previous is None or index != previous + 1:
                calls.append([])
            calls[-1].append(variables(step["frames"][0]))
            previous = index
        self.assertGreaterEqual(len(calls), 2)
        first, second = calls[0], calls[1]
        self.assertEqual(first[0]["monster_here"]["value"], "true")
        self.assertEqual(first[-1]["monster_here"]["value"], "false")
        self.assertEqual(second[0]["monster_here"]["value"], "true")
        texts = {step_globals["value"] for step in trace["steps"]
                 for step_globals in step.get("globals", [])
                 if step_globals["name"] == "first_room_text"}
        self.assertEqual(len(texts), 1)


class Minefield(unittest.TestCase):
    def frames_after_throw(self, trace, thrown):
        at = next(index for index, step in enumerate(trace["steps"])
                  if f"throw {thrown}" in source_line(trace, step))
        return ([frame["function"] for frame in trace["steps"][at]["frames"]],
                trace["steps"][at + 1])

    def test_a_mine_stepped_on_unwinds_to_the_catch_in_main(self):
        trace = readme_trace("minefield")
        before, after = self.frames_after_throw(trace, "StepOnMine")
        self.assertEqual(before, ["walk", "main"])
        functions = [frame["function"] for frame in after["frames"]]
        self.assertNotIn("walk", functions)
        handler = trace["sources"][after["file"]].split("\n")
        catch = next(number for number, text in enumerate(handler, start=1)
                     if "catch (const StepOnMine&)" in text)
        self.assertGreaterEqual(after["frames"][-1]["line"], catch)

    def test_a_failed_disarm_runs_the_termination_handler_and_aborts(self):
        trace = recorded("minefield", str(TOP / "adventures" / "minefield" /
                                          "a_failed_disarm_detonates_and_aborts.session"))
        before, after = self.frames_after_throw(trace, "FailedDisarm")
        self.assertEqual(before[0], "attempt_disarm")
        self.assertEqual([frame["function"] for frame in after["frames"]],
                         ["detonation_handler", "face_the_mine", "main"])
        self.assertEqual(trace["end"], "signal SIGABRT")
        self.assertTrue(trace["steps"][-1]["frames"][0]["function"] == "detonation_handler")


class Reads(unittest.TestCase):
    def test_each_answer_is_taken_at_the_step_that_reads_it(self):
        trace = readme_trace("greet_name")
        taken = [(step["read"], source_line(trace, step).strip()) for step in trace["steps"]
                 if step["read"] is not None]
        self.assertEqual(taken, [("Wanderer", "user_name = read_word();")])


class Limit(unittest.TestCase):
    def test_a_long_run_ends_with_where_and_why_it_stopped(self):
        trace = recorded("--limit", "20", "--check", "times_table")
        self.assertEqual(len(trace["steps"]), 20)
        self.assertIsNone(trace["end"])
        self.assertRegex(trace["stopped"],
                         r"^the trace stops after 20 steps, at fundamentals/times_table/main.cpp "
                         r"line \d+$")


class Checks(unittest.TestCase):
    """The checks of testing/traces/trace find a trace that does not agree with its run."""

    def test_each_kind_of_wrong_trace_is_found(self):
        trace = readme_trace("times_table")
        transcript = json.loads(subprocess.run(
            [str(BUILD / "testing" / "replay"), "--parse",
             str(TOP / "fundamentals" / "times_table" / "README.md")],
            capture_output=True, text=True, check=True).stdout)["transcripts"][0]
        self.assertEqual(trace_tool.faults_of(trace, transcript), [])
        product = next(index for index, step in enumerate(trace["steps"])
                       if "column" in variables(step["frames"][0]))

        def wrote_other_bytes(wrong):
            wrong["steps"][product]["wrote"] += "x"

        def ended_otherwise(wrong):
            wrong["end"] = "exit 1"

        def on_a_comment(wrong):
            wrong["steps"][product]["line"] = 1

        def shown_before_declared(wrong):
            variables(wrong["steps"][product]["frames"][0])["column"]["declared"] = 99

        def named_otherwise(wrong):
            variables(wrong["steps"][product]["frames"][0])["column"]["name"] = "col"

        cases = [(wrote_other_bytes, "the steps wrote"), (ended_otherwise, "ended with exit 1"),
                 (on_a_comment, "not a line of the program's code"),
                 (shown_before_declared, "shown before its declaration"),
                 (named_otherwise, "col is not declared on line")]
        for change, fault in cases:
            with self.subTest(change.__name__):
                wrong = copy.deepcopy(trace)
                change(wrong)
                found = trace_tool.faults_of(wrong, transcript)
                self.assertTrue(any(fault in text for text in found), found)


if __name__ == "__main__":
    unittest.main()
