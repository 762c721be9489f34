// record: runs a program built for tracing (-g -O0, with runtime.js's small
// runtime) and records its trace, in the form of testing/TRACES.md.
//
// Before the program is instantiated, its code is changed: at the start of
// every function of the program's own files, a call of the import trace.enter;
// at every statement's start in the line table (after the function's prologue),
// a call of trace.step with the row's number and the function's frame base;
// before each of its returns, a call of trace.step with the function's number
// (below -1) and its frame base; and after each of its calls whose statement
// goes on, one with a number below those. All calls leave the operand stack as
// it was, and both imports are the program's own (the runtime declares them),
// so no index in the module changes.
//
// A step is what gdb's `step` stops at natively (testing/trace_recorder.py): a
// function of the program entered; in the function running, a statement's
// start on another line than the one it stood at; the brace that closes a
// function, before it returns; and the caller's line again, when a function of
// the program has returned into the middle of a statement. Library code has no
// such calls, so a call of the library is one step, and a function of the
// program that the library calls back gets steps of its own. The frames are
// kept by their frame base: the stack grows down, so a frame base seen before
// (with the same function) means that the frames below it have returned, or
// were left by an exception.
//
// The system interface is the runner's (web/site/runner.js), as the page's runs
// have it: the working folder, the clock, the program's name. Only standard
// input and output differ, as under the native recorder: standard input hands
// the program one line per read, and what the program writes is taken at once,
// so that each step holds what it wrote and the answer it read.
import {blocksAt, readProgram} from './program.js';
import {Namer, Reader, shown, stripped, typeName} from './values.js';
import {instructions, withInsertions} from './wasm.js';

export const LIMIT = 5000;

// The end of a run that the tracer stops: thrown from the step that would
// come after the last one recorded.
class Stopped extends Error {}

// The numbers trace.step is called with besides a row's: a function's return
// (below -1), and a call's coming back in a function (below those).
const exitHook = (fn) => -2 - fn.index;
const returnHook = (program, fn) => -2 - program.functions.length - fn.index;

// The program's code with the tracer's calls in it.
export function instrument(program) {
  const {module, functions, stepImport, enterImport} = program;
  if (stepImport < 0 || enterImport < 0) throw new Error('the program was not built for tracing');
  const insertions = [];
  for (const fn of functions) {
    if (!fn.frameBase || fn.frameBase.kind === 'stack') continue;
    insertions.push({offset: fn.first, bytes: Uint8Array.from(instructions.call(enterImport))});
    const base = fn.frameBase.kind === 'local' ? instructions.local(fn.frameBase.index) :
      instructions.global(fn.frameBase.index);
    const step = (number) => Uint8Array.from([...instructions.i32(number), ...base, ...instructions.call(stepImport)]);
    // (At one offset, in this order: a call's coming back, a row, a return.)
    for (const offset of fn.returns) insertions.push({offset, bytes: step(returnHook(program, fn))});
    for (const row of fn.rows) insertions.push({offset: row.at, bytes: step(row.id)});
    for (const offset of fn.exits) insertions.push({offset, bytes: step(exitHook(fn))});
  }
  return withInsertions(module, insertions);
}

// JSON with its keys in order, to tell one value from another as the recorder
// does (json.dumps with sort_keys).
function canonical(value) {
  if (Array.isArray(value)) return `[${value.map(canonical).join(',')}]`;
  if (value && typeof value === 'object') {
    return `{${Object.keys(value).sort().map((key) => `${JSON.stringify(key)}:${canonical(value[key])}`).join(',')}}`;
  }
  return JSON.stringify(value);
}

const SIGNALS = {4: 'SIGILL', 6: 'SIGABRT', 8: 'SIGFPE', 11: 'SIGSEGV'};

// Records one run. `runner` gives the runner's system interface and its state
// (runner_access.js); `bytes` is the program built for tracing; `ownFiles` maps
// its own files' paths as compiled to their paths in the collection; `sources`
// gives those files' text by the latter. `input` is what is typed, all of it.
export function recordRun({runner, bytes, ownFiles, sources, program: name, transcript, input = '',
  files = null, clock = null, limit = LIMIT, deadline = Infinity}) {
  const program = readProgram(bytes, ownFiles, sources);
  const module = new WebAssembly.Module(instrument(program));
  const recorder = new Recorder(program, limit, deadline);
  runner.start({program: name, clock, files});
  const typed = new TextEncoder().encode(input);
  let typedAt = 0;
  let memory = null;
  const view = () => new DataView(memory.buffer);
  const pieces = (list, count) => Array.from({length: count}, (_, index) => ({
    pointer: view().getUint32(list + index * 8, true), length: view().getUint32(list + index * 8 + 4, true)}));
  const overrides = {
    fd_read(fd, list, count, readPointer) {
      if (fd !== 0) return runner.system.fd_read(fd, list, count, readPointer);
      // One line per read at most, as a terminal gives it.
      const lineEnd = typed.indexOf(10, typedAt);
      const available = (lineEnd < 0 ? typed.length : lineEnd + 1) - typedAt;
      let taken = 0;
      for (const {pointer, length} of pieces(list, count)) {
        const part = Math.min(length, available - taken);
        new Uint8Array(memory.buffer, pointer, part).set(typed.subarray(typedAt + taken, typedAt + taken + part));
        taken += part;
        if (taken === available) break;
      }
      recorder.took(typed.subarray(typedAt, typedAt + taken));
      typedAt += taken;
      view().setUint32(readPointer, taken, true);
      return 0;
    },
    fd_write(fd, list, count, writtenPointer) {
      if (fd !== 1 && fd !== 2) return runner.system.fd_write(fd, list, count, writtenPointer);
      let written = 0;
      for (const {pointer, length} of pieces(list, count)) {
        recorder.wrote(fd, new Uint8Array(memory.buffer, pointer, length).slice());
        written += length;
      }
      view().setUint32(writtenPointer, written, true);
      return 0;
    },
    // The run ends here: the call returns, and the program stops at the trap
    // that follows it (code that never runs on), which no catch takes.
    proc_exit(status) {
      recorder.ended ??= `exit ${status}`;
      return 0;
    },
    proc_raise(signal) {
      recorder.ended ??= `signal ${SIGNALS[signal] ?? signal}`;
      return 0;
    },
  };
  const imports = {trace: {step: (row, base) => recorder.step(row, base), enter: () => recorder.enter()}};
  for (const {module: from, name: field, kind} of WebAssembly.Module.imports(module)) {
    if (kind !== 'function' || from === 'trace') continue;
    const given = from === 'wasi_snapshot_preview1' ? overrides[field] ?? runner.system[field] : null;
    (imports[from] ??= {})[field] = given ?? (() => 52);  // not supported, as the runner says
  }
  const instance = new WebAssembly.Instance(module, imports);
  memory = instance.exports.memory;
  runner.setMemory(memory);
  recorder.reader = new Reader(() => memory, program.statics);
  const run = (call) => {
    try {
      call();
      return null;
    } catch (error) {
      return error;
    }
  };
  let error = run(() => instance.exports._start());
  if (error instanceof WebAssembly.Exception && !recorder.ended && typeof instance.exports._ZSt9terminatev === 'function') {
    // An exception that nothing caught, outside main: std::terminate, as natively.
    error = run(() => instance.exports._ZSt9terminatev()) ?? error;
    recorder.ended ??= error instanceof Stopped ? null : 'signal SIGABRT';
  }
  if (error && !(error instanceof Stopped) && !recorder.ended) {
    if (!(error instanceof WebAssembly.RuntimeError || error instanceof WebAssembly.Exception ||
        error instanceof RangeError)) throw error;
    recorder.ended = error instanceof WebAssembly.Exception ? 'signal SIGABRT' : runner.ending(error).end;
  }
  if (!error) recorder.ended ??= 'exit 0';
  recorder.gather();
  const trace = {program: name, transcript, steps: recorder.steps, end: recorder.stopped ? null : recorder.ended};
  if (recorder.stopped) trace.stopped = recorder.stopped;
  const named = new Set(trace.steps.flatMap((step) => [step.file, ...(step.globals ?? []).map((entry) => entry.file)]));
  trace.sources = Object.fromEntries([...named].sort().map((file) => [file, sources[file] ?? '']));
  return {trace, files: runner.folder()};
}

class Recorder {
  constructor(program, limit, deadline) {
    this.program = program;
    this.limit = limit;
    this.deadline = deadline;
    this.steps = [];
    this.frames = [];          // the program's calls, outermost first: {fn, base, row}
    this.entering = false;     // a function of the program has begun, its frame not yet made
    this.returned = false;     // a function of the program has returned, its caller not yet gone on
    this.previous = new Map(); // (depth, function) -> {name: value as JSON}
    this.ended = null;
    this.stopped = null;
    this.output = [];
    this.errors = [];
    this.input = [];
    this.outputText = new TextDecoder();
    this.errorText = new TextDecoder();
    this.calls = 0;
    this.started = false;
  }

  enter() {
    this.entering = true;
    this.returned = false;
  }

  took(bytes) {
    if (bytes.length) this.input.push(bytes);
  }

  wrote(fd, bytes) {
    (fd === 1 ? this.output : this.errors).push(bytes);
  }

  // The hook of every statement's start, return and call's coming back: a step when it is one.
  step(rowId, base) {
    if (rowId === -1) {  // the runtime's own call, before main
      this.entering = false;
      return;
    }
    if (this.stopped) throw new Stopped();
    if (rowId < -1) {
      const count = this.program.functions.length;
      const back = rowId < -1 - count;
      const fn = this.program.functions[back ? -2 - count - rowId : -2 - rowId];
      const at = this.frames.findLastIndex((frame) => frame.base === base && frame.fn === fn);
      if (at < 0 || !this.started) return;
      this.frames.length = at + 1;
      const frame = this.frames[at];
      if (back) {
        // A function of the program that ran in the call has returned: the
        // step stops in the middle of the caller's line, as gdb's does.
        if (this.returned) {
          this.returned = false;
          this.stop();
        }
        return;
      }
      // The function returns: a step at the brace that ends it, if it stands
      // on a line of its own; then its frame is gone.
      if (fn.closing && frame.row.line !== fn.closing) {
        frame.row = {function: fn, address: frame.row.address, file: fn.file, line: fn.closing, closing: true};
        this.stop();
      }
      this.frames.length = at;
      this.returned = true;
      return;
    }
    this.returned = false;
    if ((++this.calls & 0x3ff) === 0 && Date.now() > this.deadline) {
      this.stopped = `the trace stops after ${this.steps.length} steps, at ${this.here()}: ` +
        'the run took too long';
      throw new Stopped();
    }
    const row = this.program.rows[rowId];
    const frames = this.frames;
    // The steps begin where main begins, as natively (a global's constructor
    // runs before it unseen).
    if (!this.started) {
      if (!(this.entering && row.function.name === 'main')) {
        this.entering = false;
        return;
      }
      this.started = true;
    }
    let stops = false;
    let at = frames.length - 1;
    if (!this.entering) {
      while (at >= 0 && !(frames[at].base === base && frames[at].fn === row.function)) at--;
    }
    if (this.entering || at < 0) {
      this.entering = false;
      frames.push({fn: row.function, base, row});
      stops = true;
    } else {
      frames.length = at + 1;
      const frame = frames[at];
      stops = frame.row.line !== row.line || frame.row.file !== row.file;
      frame.row = row;
    }
    if (stops) this.stop();
  }

  // A stop of the run: the step before it takes what was written and read
  // since, and this one is recorded (unless it shows nothing new).
  stop() {
    this.gather();
    if (this.steps.length === this.limit) {
      this.stopped = `the trace stops after ${this.limit} steps, at ${this.here()}`;
      throw new Stopped();
    }
    this.record();
  }

  here() {
    const row = this.frames.at(-1)?.row;
    return row ? `${row.file} line ${row.line}` : 'its start';
  }

  // What the program wrote and took since the last stop, given to the last step.
  gather() {
    const step = this.steps.at(-1);
    if (!step) return;
    const join = (chunks) => {
      const all = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
      chunks.reduce((at, chunk) => (all.set(chunk, at), at + chunk.length), 0);
      chunks.length = 0;
      return all;
    };
    if (this.output.length) step.wrote += this.outputText.decode(join(this.output), {stream: true});
    if (this.errors.length) step.hint = (step.hint ?? '') + this.errorText.decode(join(this.errors), {stream: true});
    if (this.input.length) {
      let text = new TextDecoder().decode(join(this.input));
      if (text.endsWith('\n')) text = text.slice(0, -1);
      step.read = step.read === null ? text : `${step.read}\n${text}`;
    }
  }

  record() {
    const namer = new Namer();
    const pointers = [];
    const frames = [...this.frames].reverse();
    const depth = frames.length;
    const stepFrames = frames.map((frame, position) => {
      const key = `${depth - position}:${frame.fn.name}`;
      const before = this.previous.get(key) ?? new Map();
      const entries = this.visible(frame, before).map((variable) => this.variable(variable, frame, namer, pointers));
      const ordered = [...entries.filter((entry) => !entry.static), ...entries.filter((entry) => entry.static)];
      return {function: frame.fn.name, file: frame.row.file, line: frame.row.line, variables: ordered};
    });
    const globals = this.program.globals.map((variable) => this.variable(variable, null, namer, pointers));
    for (const {entry, address, size, field} of pointers) {
      const target = namer.find(address, size);
      if (target !== undefined && target !== entry.name) entry[field] = target;
    }
    const top = frames[0].row;
    const step = {file: top.file, line: top.line, frames: stepFrames};
    if (globals.length) step.globals = globals;
    if (this.steps.length && this.sameAsLast(step)) return;
    this.markChanges(stepFrames, globals, depth);
    step.wrote = '';
    step.read = null;
    this.steps.push(step);
  }

  // The frame's visible variables, innermost block first, each name once; a
  // local from its declaration's line on (on that line only when the step
  // before showed it already: a for loop's line run again after its body).
  visible(frame, before) {
    const line = frame.row.line;
    const found = [];
    const names = new Set();
    // (At the closing brace, the blocks inside the function's own have ended.)
    for (const block of frame.row.closing ? [frame.fn.block] : blocksAt(frame.fn, frame.row.address)) {
      for (const variable of block.variables) {
        if (!variable.name || names.has(variable.name) || variable.name.startsWith('__')) continue;
        if (!variable.parameter && variable.line >= line && !(variable.line === line && before.has(variable.name))) continue;
        names.add(variable.name);
        found.push(variable);
      }
    }
    return found.map((variable, index) => ({variable, index}))
        .sort((a, b) => (a.variable.parameter === b.variable.parameter ? 0 : a.variable.parameter ? -1 : 1) ||
          a.variable.line - b.variable.line || a.index - b.index)
        .map(({variable}) => variable);
  }

  variable(variable, frame, namer, pointers) {
    let place = variable.place;
    if (place && place.frame !== undefined) {
      place = {address: place.indirect ? this.reader.u32(frame.base + place.frame) : frame.base + place.frame};
    }
    let entry;
    if (!place) {
      entry = {name: variable.name, type: typeName(variable.type), value: '<optimized out>'};
    } else {
      entry = shown(this.reader, variable.type, place, variable.name, namer, pointers, 0, variable.name);
      if (variable.name === 'this' && place.address !== undefined) {
        entry.type += ' const';  // as gdb names it
        const object = shown(this.reader, stripped(variable.type)?.type, {address: this.reader.u32(place.address)},
            null, namer, []);
        entry.members = object.members;
      }
    }
    entry.declared = variable.name === 'this' ? frame.fn.line : variable.line;
    if (frame === null) entry.file = variable.file;
    if (variable.parameter) entry.parameter = true;
    if (variable.static && frame !== null) entry.static = true;
    return entry;
  }

  sameAsLast(step) {
    const plain = (item) => {
      const entries = [...item.frames.flatMap((frame) => frame.variables), ...(item.globals ?? [])]
          .map((entry) => {
            const copy = {...entry};
            delete copy.changed;
            return copy;
          });
      return canonical([item.file, item.line, item.frames.map((frame) => [frame.function, frame.line]), entries]);
    };
    return plain(this.steps.at(-1)) === plain(step);
  }

  markChanges(stepFrames, globals, depth) {
    const mark = (key, entries) => {
      const before = this.previous.get(key);
      const now = new Map();
      for (const entry of entries) {
        const text = canonical(entry);
        now.set(entry.name, text);
        if (before !== undefined && before.get(entry.name) !== text) entry.changed = true;
      }
      this.previous.set(key, now);
    };
    const live = new Set(['globals']);
    stepFrames.forEach((frame, position) => {
      const key = `${depth - position}:${frame.function}`;
      live.add(key);
      mark(key, frame.variables);
    });
    mark('globals', globals);
    for (const key of [...this.previous.keys()]) {
      if (!live.has(key)) this.previous.delete(key);
    }
  }
}
