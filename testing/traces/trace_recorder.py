"""trace_recorder: runs inside gdb (gdb -batch -x) and records one trace.

testing/traces/trace starts it; the request is a JSON file named by the environment
variable TRACE_REQUEST:
    {"program": built program, "top": the collection's folder,
     "folder": the working folder, "input": the answers' file,
     "stdout": file, "stderr": file, "preload": [libraries],
     "environment": {NAME: VALUE}, "limit": steps, "output": the trace's file}
The steps go to "output" as JSON: {"steps": [...], "end": ..., "stopped": ...}.

One step is one stop of gdb's `step` in the program's own code. Library code
(everything under /usr) and common/ are skipped, so a read through common/ or a
call of the library is one step; a function of the program that the library
calls back (a termination handler) gets steps through a breakpoint on it.
"""
import functools
import itertools
import json
import os
import re
import shlex
import struct

import gdb

REQUEST = json.load(open(os.environ["TRACE_REQUEST"], encoding="utf-8"))
TOP = os.path.realpath(REQUEST["top"])
SKIPPED = tuple(os.path.join(TOP, folder) + os.sep for folder in ("common", "testing", "build"))
ABI_TAG = re.compile(r"\[abi:\w+\]")  # names of functions and globals of std::string
MAX_DEPTH = 4        # how deep objects, arrays and vectors are shown
MAX_ELEMENTS = 64    # the elements shown of one array or vector
MAX_SUMMARY = 100    # characters of an object's or a sequence's one-line value
MAX_TEXT = 100000    # a longer string or vector is one whose constructor has not run


@functools.lru_cache(maxsize=None)
def own_file(path):
    """The path relative to the collection when it is the program's own source."""
    if not path:
        return None
    if not os.path.isabs(path):
        return None  # a library's source, named relative to where it was built
    path = os.path.realpath(path)
    if not path.startswith(TOP + os.sep) or path.startswith(SKIPPED) or \
            not os.path.exists(path):
        return None
    return os.path.relpath(path, TOP)


def function_name(frame):
    """The function's name as the source writes it: Bow::fire, not Bow::fire[abi:cxx11]()."""
    name = ABI_TAG.sub("", frame.name() or "??")
    return re.sub(r"\(.*\)( const)?$", "", name)


def frame_file(frame):
    sal = frame.find_sal()
    if sal.symtab is None:
        return None, 0
    return own_file(sal.symtab.fullname()), sal.line


# ---- values as a learner reads them ----------------------------------------

TYPE_NAMES = [
    (re.compile(r"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"),
     "std::string"),
    (re.compile(r"std::__cxx11::"), "std::"),
    (re.compile(r", std::allocator<[^<>]*(<[^<>]*>)?[^<>]*> >"), ">"),
]


def type_name(gdb_type):
    text = str(gdb_type)
    for pattern, replacement in TYPE_NAMES:
        text = pattern.sub(replacement, text)
    return text


def shortest_float(number):
    """The fewest digits that give the same single-precision value back."""
    for digits in range(1, 10):
        text = "%.*g" % (digits, number)
        if struct.unpack("f", struct.pack("f", float(text)))[0] == number:
            return text
    return repr(number)


def character(code):
    escapes = {0: "\\0", 9: "\\t", 10: "\\n", 13: "\\r", 39: "\\'", 92: "\\\\"}
    code &= 0xFF
    if code in escapes:
        return "'" + escapes[code] + "'"
    if 32 <= code < 127:
        return "'" + chr(code) + "'"
    return "'\\x%02x'" % code


def is_char(stripped):
    return stripped.code == gdb.TYPE_CODE_INT and stripped.sizeof == 1 and \
        str(stripped.unqualified()) in ("char", "signed char", "unsigned char")


def read_text(address, length):
    memory = gdb.selected_inferior().read_memory(address, length)
    return bytes(memory).decode("utf-8", "replace")


def c_string(pointer, limit=200):
    """The text a char pointer points at, up to its terminating zero."""
    address = int(pointer)
    if address == 0:
        return None
    try:
        data = bytes(gdb.selected_inferior().read_memory(address, limit))
    except gdb.MemoryError:
        return None
    return data.split(b"\0", 1)[0].decode("utf-8", "replace")


class Namer:
    """The names of the variables at a step by their addresses, for points_to."""

    def __init__(self):
        self.names = {}

    def add(self, address, size, name):
        self.names.setdefault((address, size), name)
        self.names.setdefault((address, None), name)

    def find(self, address, size):
        return self.names.get((address, size)) or self.names.get((address, None))


def summary(parts, opening="{", closing="}"):
    text = opening + ", ".join(parts) + closing
    if len(text) > MAX_SUMMARY:
        text = text[:MAX_SUMMARY - 4] + "...}"
    return text


def shown(value, name, namer, pointers, depth=0, label=None):
    """The value as a dictionary: its name (label), type, value, and members,
    elements or points_to; `name` is how a pointer to it would name it."""
    if not isinstance(value, gdb.Value):  # a printer's plain Python value
        plain = {"name": label} if label is not None else {}
        if isinstance(value, bool):
            plain.update(type="bool", value="true" if value else "false")
        else:
            plain.update(type=type(value).__name__, value=str(value))
        return plain
    declared = value.type
    stripped = declared.strip_typedefs()
    result = {"name": label} if label is not None else {}
    result["type"] = type_name(declared)
    try:
        address = int(value.address) if value.address is not None else None
    except gdb.error:
        address = None
    if address is not None and name is not None:
        namer.add(address, stripped.sizeof, name)
    code = stripped.code
    try:
        if code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            target = value.referenced_value()
            inner = shown(target, None, namer, pointers, depth, label)
            inner["type"] = result["type"]
            pointers.append((inner, int(target.address), target.type.strip_typedefs().sizeof,
                             "refers_to"))
            return inner
        if code == gdb.TYPE_CODE_BOOL:
            result["value"] = "true" if bool(value) else "false"
        elif code == gdb.TYPE_CODE_INT and is_char(stripped):
            result["value"] = character(int(value))
        elif code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR):
            result["value"] = str(int(value))
        elif code == gdb.TYPE_CODE_FLT:
            number = float(value)
            result["value"] = shortest_float(number) if stripped.sizeof == 4 else repr(number)
        elif code == gdb.TYPE_CODE_ENUM:
            result["value"] = str(value)
        elif code == gdb.TYPE_CODE_PTR:
            shown_pointer(value, stripped, result, pointers)
        elif code == gdb.TYPE_CODE_ARRAY:
            low, high = stripped.range()
            shown_sequence([value[i] for i in range(low, min(high, low + MAX_ELEMENTS - 1) + 1)],
                           high - low + 1, name, namer, pointers, depth, result)
        elif code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION):
            shown_object(value, stripped, name, namer, pointers, depth, result)
        else:
            result["value"] = str(value)
    except (gdb.MemoryError, gdb.error) as fault:
        result["value"] = "<%s>" % fault
    return result


def shown_pointer(value, stripped, result, pointers):
    address = int(value)
    result["value"] = "0x%x" % address if address else "nullptr"
    target_type = stripped.target().strip_typedefs()
    if address and is_char(target_type):
        text = c_string(value)
        if text is not None:
            result["c_string"] = text
    if address and target_type.code == gdb.TYPE_CODE_VOID:
        pointers.append((result, address, None, "points_to"))  # whatever lies there
    elif address and target_type.code != gdb.TYPE_CODE_FUNC:
        pointers.append((result, address, target_type.sizeof, "points_to"))


def shown_sequence(items, count, name, namer, pointers, depth, result):
    if depth >= MAX_DEPTH:
        result["value"] = "{%d elements}" % count
        return
    elements = [shown(item, None if name is None else "%s[%d]" % (name, i), namer, pointers,
                      depth + 1) for i, item in enumerate(items)]
    result["elements"] = elements
    if count > len(items):
        result["more"] = count - len(items)
    parts = [element.get("value", "") for element in elements]
    if count > len(items):
        parts.append("...")
    result["value"] = summary(parts)


def shown_object(value, stripped, name, namer, pointers, depth, result):
    tag = stripped.tag or ""
    if tag.startswith("std::__cxx11::basic_string<char"):
        length = int(value["_M_string_length"])
        if not 0 <= length <= MAX_TEXT:
            result["value"] = "<not made yet>"  # its constructor has not run
            return
        result["value"] = read_text(int(value["_M_dataplus"]["_M_p"]), length)
        result["text"] = True
        return
    if tag.startswith("std::vector<") and not tag.startswith("std::vector<bool"):
        start = value["_M_impl"]["_M_start"]
        count = int(value["_M_impl"]["_M_finish"] - start)
        if not 0 <= count <= MAX_TEXT:
            result["value"] = "<not made yet>"
            return
        shown_sequence([start[i] for i in range(min(count, MAX_ELEMENTS))], count, name, namer,
                       pointers, depth, result)
        return
    if tag.startswith("std::array<"):
        shown_sequence_of_array(value["_M_elems"], name, namer, pointers, depth, result)
        return
    if tag.startswith("std::"):
        # Other library types (streams, maps, functions): what gdb's printers say, if any.
        printer = gdb.default_visualizer(value)
        text = printer.to_string() if printer is not None and hasattr(printer, "to_string") \
            else None
        result["value"] = str(text) if text is not None else ""
        hint = printer.display_hint() if printer is not None and \
            hasattr(printer, "display_hint") else None
        if hint == "array" and depth < MAX_DEPTH:
            # A sequence the library stores its own way (std::vector<bool>).
            children = [child for _, child in itertools.islice(printer.children(), MAX_ELEMENTS)]
            shown_sequence(children, len(children), name, namer, pointers, depth, result)
            return
        if printer is not None and hasattr(printer, "children") and depth < MAX_DEPTH:
            members = []
            for number, (child_name, child) in enumerate(printer.children()):
                if number == MAX_ELEMENTS:
                    break
                if isinstance(child, gdb.Value):
                    members.append(shown(child, None, namer, pointers, depth + 1, child_name))
                else:
                    members.append({"name": child_name, "type": "", "value": str(child)})
            if members:
                result["members"] = members
        return
    if depth >= MAX_DEPTH:
        result["value"] = "{...}"
        return
    members = []
    for field in stripped.fields():
        if field.artificial or field.name is None:
            continue
        static = not hasattr(field, "bitpos")
        member_name = None if name is None else "%s.%s" % (name, field.name)
        try:
            member_value = value[field]
        except gdb.error:
            continue
        member = shown(member_value, member_name, namer, pointers, depth + 1, field.name)
        if field.is_base_class:
            member["base"] = True
        if static:
            member["static"] = True
        members.append(member)
    result["members"] = members
    result["value"] = summary("%s = %s" % (member["name"], member.get("value", ""))
                              for member in members)


def shown_sequence_of_array(array, name, namer, pointers, depth, result):
    low, high = array.type.strip_typedefs().range()
    shown_sequence([array[i] for i in range(low, min(high, low + MAX_ELEMENTS - 1) + 1)],
                   high - low + 1, name, namer, pointers, depth, result)


# ---- the variables in scope ----------------------------------------------------

def symbols_in_scope(frame, line, seen_before):
    """The frame's visible variables, innermost block first, each name once.

    A local counts from its declaration's line: one declared on the line about to
    run is shown only when the step before it showed it already (the line of a
    for loop, run again after the body)."""
    try:
        block = frame.block()
    except RuntimeError:
        return []
    found, names = [], set()
    while block is not None:
        for symbol in block:
            if not (symbol.is_variable or symbol.is_argument) or symbol.name in names or \
                    symbol.name.startswith("__"):
                continue  # the compiler's own (__in_chrg of a destructor)
            if not symbol.is_argument and symbol.line >= line and \
                    not (symbol.line == line and symbol.name in seen_before):
                continue
            names.add(symbol.name)
            found.append(symbol)
        if block.function is not None:
            break
        block = block.superblock
    # In the order they are declared: parameters, then locals by line.
    found.sort(key=lambda symbol: (not symbol.is_argument, symbol.line))
    return found


def program_globals(frames):
    """The program-wide variables of the files of the program's frames."""
    found, names = [], set()
    for frame in frames:
        try:
            block = frame.block()
        except RuntimeError:
            continue
        for scope in (block.static_block, block.global_block):
            if scope is None:
                continue
            for symbol in scope:
                if symbol.is_variable and symbol.name not in names and \
                        own_file(symbol.symtab.fullname()):
                    names.add(symbol.name)
                    found.append(symbol)
    found.sort(key=lambda symbol: (symbol.symtab.filename, symbol.line))
    return found


def variable(symbol, frame, namer, pointers):
    try:
        value = symbol.value(frame) if symbol.needs_frame else symbol.value()
        entry = shown(value, symbol.name, namer, pointers, label=symbol.name)
        if symbol.name == "this":
            # The object a member function runs on: its address, and its members.
            entry["members"] = shown(value.dereference(), None, namer, [])["members"]
    except (gdb.error, gdb.MemoryError, KeyError) as fault:
        entry = {"name": symbol.name, "type": type_name(symbol.type), "value": "<%s>" % fault}
    entry["name"] = ABI_TAG.sub("", symbol.name)
    entry["declared"] = frame.function().line if symbol.name == "this" else symbol.line
    if frame is None:
        entry["file"] = own_file(symbol.symtab.fullname())
    if symbol.is_argument:
        entry["parameter"] = True
    if symbol.addr_class == gdb.SYMBOL_LOC_STATIC and symbol.needs_frame is False and \
            frame is not None:
        entry["static"] = True
    return entry


class Recorder:
    def __init__(self):
        self.steps = []
        self.previous = {}      # (frame position, function) -> {name: value json}
        self.output_seen = 0
        self.errors_seen = 0
        self.input_seen = 0
        self.ended = None

    def own_frames(self):
        frames, frame = [], gdb.newest_frame()
        while frame is not None:
            if frame_file(frame)[0]:
                frames.append(frame)
            frame = frame.older()
        return frames

    def record(self, frames):
        namer, pointers = Namer(), []
        file, line = frame_file(frames[0])
        depth = len(frames)
        step_frames = []
        for position, frame in enumerate(frames):
            frame_line = frame_file(frame)[1]
            key = (depth - position, function_name(frame))
            before = self.previous.get(key, {})
            symbols = symbols_in_scope(frame, frame_line, before)
            entries = [variable(symbol, frame, namer, pointers) for symbol in symbols]
            entries = [entry for entry in entries if "static" not in entry] + \
                [entry for entry in entries if "static" in entry]
            step_frames.append({"function": function_name(frame), "file": frame_file(frame)[0],
                                "line": frame_line, "variables": entries})
        global_entries = [variable(symbol, None, namer, pointers)
                          for symbol in program_globals(frames)]
        for entry, address, size, field in pointers:
            target = namer.find(address, size)
            if target is not None and target != entry.get("name"):
                entry[field] = target
        step = {"file": file, "line": line, "frames": step_frames}
        if global_entries:
            step["globals"] = global_entries
        # gdb stops again on the same line between the parts of a statement that
        # spans lines; a stop that shows nothing new is not a step of its own.
        if self.steps and self.same_as_last(step):
            return
        self.mark_changes(step_frames, global_entries, depth)
        step.update({"wrote": "", "read": None})
        self.steps.append(step)

    def same_as_last(self, step):
        def plain(item):
            entries = [entry for frame in item["frames"] for entry in frame["variables"]] + \
                item.get("globals", [])
            shown_now = [{key: value for key, value in entry.items() if key != "changed"}
                         for entry in entries]
            where = [(frame["function"], frame["line"]) for frame in item["frames"]]
            return json.dumps([item["file"], item["line"], where, shown_now], sort_keys=True)
        return plain(self.steps[-1]) == plain(step)

    def mark_changes(self, step_frames, global_entries, depth):
        def mark(key, entries):
            before = self.previous.get(key)
            now = {}
            for entry in entries:
                text = json.dumps(entry, sort_keys=True)
                now[entry["name"]] = text
                if before is not None and before.get(entry["name"]) != text:
                    entry["changed"] = True
            self.previous[key] = now
        live = {("globals",)}
        for position, frame in enumerate(step_frames):
            key = (depth - position, frame["function"])
            live.add(key)
            mark(key, frame["variables"])
        mark(("globals",), global_entries)
        # A frame that has returned starts afresh when it is called again.
        for key in list(self.previous):
            if key not in live:
                del self.previous[key]

    def gather_io(self):
        """What the program wrote and took since the last step, given to that step."""
        if not self.steps:
            return
        step = self.steps[-1]
        with open(REQUEST["stdout"], "rb") as out:
            out.seek(self.output_seen)
            data = out.read()
        self.output_seen += len(data)
        step["wrote"] += data.decode("utf-8", "surrogateescape")
        with open(REQUEST["stderr"], "rb") as err:
            err.seek(self.errors_seen)
            data = err.read()
        self.errors_seen += len(data)
        if data:
            step["hint"] = step.get("hint", "") + data.decode("utf-8", "replace")
        taken = self.input_position()
        if taken is not None and taken > self.input_seen:
            with open(REQUEST["input"], "rb") as answers:
                answers.seek(self.input_seen)
                text = answers.read(taken - self.input_seen).decode("utf-8", "replace")
            self.input_seen = taken
            text = text[:-1] if text.endswith("\n") else text
            step["read"] = text if step["read"] is None else step["read"] + "\n" + text

    def input_position(self):
        pid = gdb.selected_inferior().pid
        if not pid:
            return None
        try:
            with open("/proc/%d/fdinfo/0" % pid, encoding="ascii") as info:
                for line in info:
                    if line.startswith("pos:"):
                        return int(line.split()[1])
        except OSError:
            return None
        return None

    def alive(self):
        inferior = gdb.selected_inferior()
        return inferior.pid != 0 and inferior.threads()

    def run(self):
        limit = REQUEST["limit"]
        while self.alive():
            frames = self.own_frames()
            if not frames:
                # Outside the program's code with none of it on the stack (after main
                # returned): run on; a breakpoint stops in the program's code again.
                gdb.execute("continue", to_string=True)
                self.gather_io()
                continue
            if not frame_file(gdb.newest_frame())[0]:
                # Stopped in library code that the program called: back out to it.
                gdb.execute("finish", to_string=True)
                self.gather_io()
                continue
            if len(self.steps) == limit:
                file, line = frame_file(frames[0])
                self.stopped = "the trace stops after %d steps, at %s line %d" % (
                    limit, file, line)
                return
            self.record(frames)
            gdb.execute("step", to_string=True)
            self.gather_io()
        self.gather_io()


def on_exit(event):
    RECORDER.ended = "exit %d" % event.exit_code if hasattr(event, "exit_code") else "exit ?"


def on_stop(event):
    if isinstance(event, gdb.SignalEvent) and event.stop_signal not in ("SIGTRAP",):
        RECORDER.signal = event.stop_signal


def own_functions():
    """break locations for every function defined in the program's own files."""
    listing = gdb.execute("info functions -q -n", to_string=True)
    locations, current = [], None
    for line in listing.splitlines():
        if line.startswith("File "):
            current = own_file(line[5:].rstrip(":"))
            continue
        found = re.match(r"^(\d+):\s", line)
        if current and found:
            locations.append("%s:%s" % (os.path.join(TOP, current), found.group(1)))
    return locations


def main():
    global RECORDER
    RECORDER = Recorder()
    RECORDER.signal = None
    RECORDER.stopped = None
    for command in ("set pagination off", "set confirm off", "set width 0",
                    "set print frame-info short-location", "set disable-randomization on",
                    # A file pattern's * stops at a /, so each depth under /usr is
                    # named: the C++ library's headers are four folders down.
                    *("skip -gfi /usr" + "/*" * depth for depth in range(1, 8)),
                    "skip -gfi %s/common/*" % TOP,
                    "skip -gfi %s/testing/*/*" % TOP, "set cwd %s" % REQUEST["folder"]):
        gdb.execute(command, to_string=True)
    wrapper = ["env"] + ["%s=%s" % item for item in REQUEST["environment"].items()]
    wrapper.append("LD_PRELOAD=" + ":".join(REQUEST["preload"]))
    gdb.execute("set exec-wrapper " + " ".join(shlex.quote(word) for word in wrapper),
                to_string=True)
    gdb.execute("file %s" % shlex.quote(REQUEST["program"]), to_string=True)
    gdb.events.exited.connect(on_exit)
    gdb.events.stop.connect(on_stop)
    # Listed before the run, while gdb knows the program's own symbols alone (once the
    # libraries are loaded, the listing takes seconds); set once main has started, so
    # that the steps begin there.
    locations = own_functions()
    gdb.execute("break main", to_string=True)
    gdb.execute("run < %s > %s 2> %s" % tuple(shlex.quote(REQUEST[name])
                                              for name in ("input", "stdout", "stderr")),
                to_string=True)
    gdb.execute("delete", to_string=True)
    for location in locations:
        gdb.execute("break " + location, to_string=True)
    # The breakpoints stay in the program while it runs and stops, instead of being put
    # in and taken out again at every stop of every step.
    gdb.execute("set breakpoint always-inserted on", to_string=True)
    RECORDER.run()
    if RECORDER.stopped:
        gdb.execute("kill", to_string=True)
    result = {"steps": RECORDER.steps, "end": RECORDER.ended, "signal": RECORDER.signal,
              "stopped": RECORDER.stopped}
    with open(REQUEST["output"], "w", encoding="utf-8") as out:
        json.dump(result, out, ensure_ascii=False, separators=(",", ":"))


try:
    main()
except Exception as fault:  # reported to testing/traces/trace, which fails the recording
    with open(REQUEST["output"], "w", encoding="utf-8") as out:
        json.dump({"fault": "%s: %s" % (type(fault).__name__, fault)}, out)
