// runner: runs one program of the collection in a Web Worker, off the page's
// main thread, so the page stays responsive and can stop the program at any time.
//
// The page sends:   {type: 'start', program, clock, fixClock, files, wasm, ahead}  once, first
//                                                (clock: the second the calendar stands
//                                                at, or null for the real one; fixClock:
//                                                with no clock given, stand the calendar
//                                                still at the run's first second if the
//                                                program reads it; wasm: a program compiled
//                                                in the page, else programs/PROGRAM.wasm as
//                                                built; ahead: see "Output" below)
//                   {type: 'input', text}                     a typed line
//                   {type: 'end-input'}                       no more input
//                   {type: 'shown', messages}                 that many more 'output' messages shown
//                   {type: 'close-window', surface}           a window's close button
//                   {type: 'box-answer', answer}              'ok' or 'cancel'
// The worker sends: {type: 'output', stream: 1 | 2, bytes}    what the program wrote, in order
//                   {type: 'waiting', files} / {type: 'running'}  around every wait for input
//                   {type: 'ended', end, why, files}          end: 'exit N' or 'signal SIGNAME';
//                                                why: where the browser differs in how
//                                                it ended ('stack', 'unreachable',
//                                                'uncaught', 'memory'), or null
//                   {type: 'refused'}                         no run: the browser cannot pause one
//                   {type: 'clock', second}                   fixClock: the program reads the calendar,
//                                                which stands still at that second
//                   {type: 'window', op, surface, ...}        a window opens, changes, closes
//                   {type: 'dialog', text, caption, buttons, icon}  a message box to show
//
// Output, as a terminal takes it. A write is posted as it comes, unless the
// program writes faster than a page draws: past BURST messages in a frame's
// time (FRAME), its writes are gathered and posted together, each stream's in
// pieces of at most PIECE bytes, in the order written: at its first write once
// that frame's time is over, once they come to PIECE, or before any other
// message. So what a program writes is on its way at once, except where it
// writes hundreds of times in a frame and then computes without writing,
// waiting or ending: the last of that frame's writes go when it does one of
// these. A page that gives `ahead` (bytes) tells with 'shown' how many
// 'output' messages it has shown; while more than `ahead` of what was posted
// is not shown yet (each message counted as its bytes and MESSAGE_COST more),
// the program waits in its write, as on a full terminal, until the page has
// shown half of it. Without `ahead` the program never waits for the page.
//
// A program is a WebAssembly command of the C library's system interface (WASI,
// preview 1), which this worker answers: standard input comes from the page,
// standard output and error go to it byte for byte, and the files live in one
// flat folder that the page keeps. While the program waits for an answer, for
// a window event or for the page to show its output, it is suspended by
// JavaScript Promise Integration, so the worker needs neither shared memory nor
// special headers from the site's host. (An import that may suspend does so at
// every call, for a microtask when it has its answer at once: in Chromium and
// in Firefox alike. That costs a write well under a microsecond in Chromium,
// about one in Firefox.)
'use strict';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The system interface's error numbers that the runner gives.
const ERRNO = {success: 0, badf: 8, exist: 20, inval: 28, isdir: 31, noent: 44, nosys: 52,
  notdir: 54, notsup: 58, spipe: 70};
const FILETYPE = {characterDevice: 2, directory: 3, regularFile: 4};
const FOLDER_FD = 3;  // the program's working folder, opened for it before main

let memory = null;     // the program's memory, once it is instantiated
let clockSecond = null;
let finished = false;

const view = () => new DataView(memory.buffer);
const bytesAt = (pointer, length) => new Uint8Array(memory.buffer, pointer, length);
const textAt = (pointer, length) => decoder.decode(bytesAt(pointer, length));

// The pieces (iovecs) a read fills or a write sends: [{pointer, length}].
function pieces(list, count) {
  const memoryView = view();
  return Array.from({length: count}, (_, index) => ({
    pointer: memoryView.getUint32(list + index * 8, true),
    length: memoryView.getUint32(list + index * 8 + 4, true),
  }));
}

function fill(list, count, bytes) {
  let taken = 0;
  for (const {pointer, length} of pieces(list, count)) {
    const part = bytes.subarray(taken, taken + length);
    bytesAt(pointer, part.length).set(part);
    taken += part.length;
    if (part.length < length) break;
  }
  return taken;
}

const capacityOf = (list, count) => pieces(list, count).reduce((sum, piece) => sum + piece.length, 0);

// ---- standard input: what the page typed, taken as the program reads it ----

let typed = new Uint8Array(0);  // typed and not yet read by the program
let inputEnded = false;
let reader = null;              // the program's read that waits for input: {capacity, resume}

function takeInput(capacity) {
  if (typed.length > 0) {
    const bytes = typed.slice(0, capacity);
    typed = typed.subarray(bytes.length);
    return bytes;
  }
  return inputEnded ? new Uint8Array(0) : null;
}

function answerReader() {
  const bytes = reader && takeInput(reader.capacity);
  if (bytes === null || reader === null) return;
  const {resume} = reader;
  reader = null;
  send({type: 'running'});
  resume(bytes);
}

// ---- the working folder: a flat folder of files, kept by the page ----

const files = new Map();  // name -> {data: Uint8Array with room to grow, size}
const open = new Map();   // descriptor -> {name, position, append}
let nextDescriptor = FOLDER_FD + 1;

function folderFiles() {
  const copy = {};
  for (const [name, file] of files) copy[name] = file.data.slice(0, file.size);
  return copy;
}

// A name in the working folder: "notes.txt" or "./notes.txt"; the folder has no folders.
function fileName(pointer, length) {
  const name = textAt(pointer, length).replace(/^(\.\/)+/, '');
  return name === '' || name === '.' ? '.' : name.includes('/') ? null : name;
}

function writeInto(file, at, bytes) {
  const end = at + bytes.length;
  if (end > file.data.length) {
    const grown = new Uint8Array(Math.max(end, 2 * file.data.length, 256));
    grown.set(file.data.subarray(0, file.size));
    file.data = grown;
  }
  if (at > file.size) file.data.fill(0, file.size, at);
  file.data.set(bytes, at);
  file.size = Math.max(file.size, end);
}

function fileStat(pointer, type, size) {
  const stat = view();
  for (let at = 0; at < 64; at += 8) stat.setBigUint64(pointer + at, 0n, true);
  stat.setBigUint64(pointer + 8, BigInt(type === FILETYPE.regularFile ? 1 : 0), true);
  stat.setUint8(pointer + 16, type);
  stat.setBigUint64(pointer + 24, 1n, true);
  stat.setBigUint64(pointer + 32, BigInt(size), true);
  return ERRNO.success;
}

// ---- standard output and error: to the page as it can show them (see the top) ----

const FRAME = 16;          // ms: a frame of the page
const BURST = 32;          // messages posted in a frame before writes are gathered
const PIECE = 65536;       // bytes in one message at most
const MESSAGE_COST = 256;  // what a message costs the page to show, however small, in bytes

let gathered = [];         // what the program wrote and is not posted yet: [{stream, data, size}]
let gatheredCost = 0;
let frameStart = -Infinity;
let postedInFrame = 0;
let ahead = Infinity;      // how much may be posted and not shown before the program waits
const unshown = [];        // the costs of the messages posted and not shown yet, oldest first
let firstUnshown = 0;
let unshownCost = 0;
let writer = null;         // the program's write waiting for the page: its resume

// Adds `bytes` to what is gathered, joined to the same stream's last piece.
function gather(stream, bytes) {
  for (let at = 0; at < bytes.length;) {
    let last = gathered.at(-1);
    if (!last || last.stream !== stream || last.size === PIECE) {
      last = {stream, data: new Uint8Array(0), size: 0};
      gathered.push(last);
      gatheredCost += MESSAGE_COST;
    }
    const part = bytes.subarray(at, at + PIECE - last.size);
    if (last.size + part.length > last.data.length) {
      const grown = new Uint8Array(Math.min(PIECE, Math.max(2 * last.data.length, last.size + part.length)));
      grown.set(last.data.subarray(0, last.size));
      last.data = grown;
    }
    last.data.set(part, last.size);
    last.size += part.length;
    gatheredCost += part.length;
    at += part.length;
  }
}

function postGathered() {
  for (const {stream, data, size} of gathered) {
    const bytes = size === data.length ? data : data.slice(0, size);
    postMessage({type: 'output', stream, bytes}, [bytes.buffer]);
    unshown.push(MESSAGE_COST + size);
  }
  unshownCost += gatheredCost;
  postedInFrame += gathered.length;
  gathered = [];
  gatheredCost = 0;
}

// Every message goes after the output written before it.
function send(message, transfer = []) {
  postGathered();
  postMessage(message, transfer);
}

function output(stream, list, count) {
  let written = 0;
  for (const {pointer, length} of pieces(list, count)) {
    if (!finished) gather(stream, bytesAt(pointer, length));
    written += length;
  }
  const now = performance.now();
  if (now - frameStart >= FRAME) {
    frameStart = now;
    postedInFrame = 0;
  }
  if (postedInFrame < BURST || gatheredCost >= PIECE) postGathered();
  return written;
}

// The write's result: at once while the page keeps up, else once it has caught up.
function whenShown() {
  if (unshownCost <= ahead) return ERRNO.success;
  return new Promise((resolve) => {
    writer = () => resolve(ERRNO.success);
  });
}

function shown(messages) {
  const last = Math.min(firstUnshown + messages, unshown.length);
  for (; firstUnshown < last; firstUnshown++) unshownCost -= unshown[firstUnshown];
  if (firstUnshown > 1024 && firstUnshown * 2 > unshown.length) {
    unshown.splice(0, firstUnshown);
    firstUnshown = 0;
  }
  if (writer && unshownCost <= ahead / 2) {
    const resume = writer;
    writer = null;
    resume();
  }
}

// ---- the system interface ----

const ALL_RIGHTS = 0x1fffffffn;
const TERMINAL_RIGHTS = ALL_RIGHTS & ~(0x4n | 0x20n);  // no seek, no tell: a terminal

function nowNanoseconds(id) {
  if (id === 0) {
    // The calendar stands still at the given second, as in the native tests.
    return clockSecond === null ? BigInt(Date.now()) * 1000000n : BigInt(clockSecond) * 1000000000n;
  }
  return BigInt(Math.round(performance.now() * 1e6));
}

function readInput(list, count, readPointer) {
  const ready = takeInput(capacityOf(list, count));
  if (ready !== null) {
    view().setUint32(readPointer, fill(list, count, ready), true);
    return ERRNO.success;
  }
  // Nothing typed yet: the program sleeps until the page sends a line or the end.
  return new Promise((resolve) => {
    reader = {
      capacity: capacityOf(list, count),
      resume: (bytes) => {
        view().setUint32(readPointer, fill(list, count, bytes), true);
        resolve(ERRNO.success);
      },
    };
    // The files as they stand now, so a stopped program leaves what it wrote.
    send({type: 'waiting', files: folderFiles()});
  });
}

const system = {
  args_sizes_get(countPointer, sizePointer) {
    view().setUint32(countPointer, 1, true);
    view().setUint32(sizePointer, encoder.encode(programName).length + 1, true);
    return ERRNO.success;
  },
  args_get(listPointer, bufferPointer) {
    const name = encoder.encode(`${programName}\0`);
    bytesAt(bufferPointer, name.length).set(name);
    view().setUint32(listPointer, bufferPointer, true);
    return ERRNO.success;
  },
  environ_sizes_get(countPointer, sizePointer) {
    view().setUint32(countPointer, 0, true);
    view().setUint32(sizePointer, 0, true);
    return ERRNO.success;
  },
  environ_get: () => ERRNO.success,
  clock_res_get(id, pointer) {
    view().setBigUint64(pointer, 1000n, true);
    return ERRNO.success;
  },
  clock_time_get(id, precision, pointer) {
    view().setBigUint64(pointer, nowNanoseconds(id), true);
    return ERRNO.success;
  },
  random_get(pointer, length) {
    for (let at = 0; at < length; at += 65536) {
      crypto.getRandomValues(bytesAt(pointer + at, Math.min(65536, length - at)));
    }
    return ERRNO.success;
  },
  // The program ends here and never goes on: it stays suspended while the run is
  // reported as ended. (Thrown instead, the end could be caught by the
  // program's own catch (...) on its way out.)
  proc_exit(status) {
    finish(`exit ${status}`);
    return new Promise(() => {});
  },
  // A signal the program raised (web/build/compiler/endings.cpp: abort, a null
  // pointer) ends it in the same way.
  proc_raise(signal) {
    finish(`signal ${SIGNALS[signal] ?? signal}`, signal === 6 ? abortReason() : null);
    return new Promise(() => {});
  },
  sched_yield: () => ERRNO.success,
  fd_prestat_get(fd, pointer) {
    if (fd !== FOLDER_FD) return ERRNO.badf;
    view().setUint8(pointer, 0);
    view().setUint32(pointer + 4, 1, true);
    return ERRNO.success;
  },
  fd_prestat_dir_name(fd, pointer, length) {
    if (fd !== FOLDER_FD) return ERRNO.badf;
    bytesAt(pointer, length).set(encoder.encode('/').subarray(0, length));
    return ERRNO.success;
  },
  fd_fdstat_get(fd, pointer) {
    const type = fd <= 2 ? FILETYPE.characterDevice : fd === FOLDER_FD ? FILETYPE.directory :
      open.has(fd) ? FILETYPE.regularFile : null;
    if (type === null) return ERRNO.badf;
    const stat = view();
    stat.setUint8(pointer, type);
    stat.setUint16(pointer + 2, fd > FOLDER_FD && open.get(fd).append ? 1 : 0, true);
    stat.setBigUint64(pointer + 8, fd <= 2 ? TERMINAL_RIGHTS : ALL_RIGHTS, true);
    stat.setBigUint64(pointer + 16, ALL_RIGHTS, true);
    return ERRNO.success;
  },
  fd_fdstat_set_flags: () => ERRNO.success,
  fd_filestat_get(fd, pointer) {
    if (fd <= 2) return fileStat(pointer, FILETYPE.characterDevice, 0);
    if (fd === FOLDER_FD) return fileStat(pointer, FILETYPE.directory, 0);
    const descriptor = open.get(fd);
    if (!descriptor) return ERRNO.badf;
    return fileStat(pointer, FILETYPE.regularFile, files.get(descriptor.name)?.size ?? 0);
  },
  path_filestat_get(fd, flags, pathPointer, pathLength, pointer) {
    const name = fileName(pathPointer, pathLength);
    if (fd !== FOLDER_FD || name === null) return ERRNO.noent;
    if (name === '.') return fileStat(pointer, FILETYPE.directory, 0);
    const file = files.get(name);
    return file ? fileStat(pointer, FILETYPE.regularFile, file.size) : ERRNO.noent;
  },
  path_open(fd, lookup, pathPointer, pathLength, openFlags, rights, inherited, fdFlags, fdPointer) {
    const name = fileName(pathPointer, pathLength);
    if (fd !== FOLDER_FD || name === null) return ERRNO.noent;
    const create = openFlags & 1;
    const directory = openFlags & 2;
    const exclusive = openFlags & 4;
    const truncate = openFlags & 8;
    // The folder cannot be opened to be listed (the runner has no fd_readdir).
    if (name === '.') return directory ? ERRNO.notsup : create ? ERRNO.exist : ERRNO.isdir;
    if (directory) return files.has(name) ? ERRNO.notdir : ERRNO.noent;
    if (!files.has(name)) {
      if (!create) return ERRNO.noent;
      files.set(name, {data: new Uint8Array(0), size: 0});
    } else if (create && exclusive) {
      return ERRNO.exist;
    }
    if (truncate) files.get(name).size = 0;
    const descriptor = nextDescriptor++;
    open.set(descriptor, {name, position: 0, append: (fdFlags & 1) !== 0});
    view().setUint32(fdPointer, descriptor, true);
    return ERRNO.success;
  },
  fd_close(fd) {
    if (fd <= FOLDER_FD) return ERRNO.success;
    return open.delete(fd) ? ERRNO.success : ERRNO.badf;
  },
  fd_read(fd, list, count, readPointer) {
    if (fd === 0) return readInput(list, count, readPointer);
    const descriptor = open.get(fd);
    if (!descriptor) return fd <= 2 ? ERRNO.inval : ERRNO.badf;
    const file = files.get(descriptor.name);
    const size = file ? file.size : 0;
    const bytes = file ? file.data.subarray(Math.min(descriptor.position, size), size) : new Uint8Array(0);
    const taken = fill(list, count, bytes);
    descriptor.position += taken;
    view().setUint32(readPointer, taken, true);
    return ERRNO.success;
  },
  fd_write(fd, list, count, writtenPointer) {
    if (fd === 2) keepErrorTail(list, count);
    if (fd === 1 || fd === 2) {
      view().setUint32(writtenPointer, output(fd, list, count), true);
      return whenShown();
    }
    const descriptor = open.get(fd);
    if (!descriptor) return ERRNO.badf;
    let file = files.get(descriptor.name);
    if (!file) {  // removed while open: written to a file of its own that no name reaches
      file = {data: new Uint8Array(0), size: 0};
    }
    let written = 0;
    for (const {pointer, length} of pieces(list, count)) {
      if (descriptor.append) descriptor.position = file.size;
      writeInto(file, descriptor.position, bytesAt(pointer, length));
      descriptor.position += length;
      written += length;
    }
    view().setUint32(writtenPointer, written, true);
    return ERRNO.success;
  },
  fd_seek(fd, offset, whence, resultPointer) {
    if (fd <= FOLDER_FD) return fd <= 2 ? ERRNO.spipe : ERRNO.badf;
    const descriptor = open.get(fd);
    if (!descriptor) return ERRNO.badf;
    const size = files.get(descriptor.name)?.size ?? 0;
    const base = whence === 0 ? 0 : whence === 1 ? descriptor.position : size;
    const position = base + Number(offset);
    if (position < 0) return ERRNO.inval;
    descriptor.position = position;
    view().setBigUint64(resultPointer, BigInt(position), true);
    return ERRNO.success;
  },
  fd_tell(fd, resultPointer) {
    const descriptor = open.get(fd);
    if (!descriptor) return fd <= 2 ? ERRNO.spipe : ERRNO.badf;
    view().setBigUint64(resultPointer, BigInt(descriptor.position), true);
    return ERRNO.success;
  },
  fd_sync: () => ERRNO.success,
  fd_datasync: () => ERRNO.success,
  path_unlink_file(fd, pathPointer, pathLength) {
    const name = fileName(pathPointer, pathLength);
    if (fd !== FOLDER_FD || name === null || !files.has(name)) return ERRNO.noent;
    files.delete(name);
    return ERRNO.success;
  },
  path_rename(fd, fromPointer, fromLength, toFd, toPointer, toLength) {
    const from = fileName(fromPointer, fromLength);
    const to = fileName(toPointer, toLength);
    if (fd !== FOLDER_FD || toFd !== FOLDER_FD || !files.has(from) || to === null || to === '.') {
      return ERRNO.noent;
    }
    const file = files.get(from);
    files.delete(from);
    files.set(to, file);
    for (const descriptor of open.values()) {
      if (descriptor.name === from) descriptor.name = to;
    }
    return ERRNO.success;
  },
};

// ---- the window programs' screen: canvases and dialogs of the page ----
// (platform/canvas/). The page's answers come back as messages.

const windowEvents = [];  // close requests not yet taken: {surface}
let eventWaiter = null;   // the program's wait for one: {resume, timer}
let boxAnswer = null;     // the open message box's answer

function wakeWaiter(event) {
  const {resume, timer} = eventWaiter;
  eventWaiter = null;
  clearTimeout(timer);
  resume(event);
}

const canvas = {
  open(surface, titlePointer, width, height, resizable) {
    send({type: 'window', op: 'open', surface, title: cString(titlePointer), width, height,
      resizable: resizable !== 0});
  },
  show: (surface) => send({type: 'window', op: 'show', surface}),
  close: (surface) => send({type: 'window', op: 'close', surface}),
  // The changed area of 0x00RRGGBB pixels, as RGBA bytes for the page's canvas.
  present(surface, pixels, width, height, left, top, right, bottom) {
    const areaWidth = right - left;
    const areaHeight = bottom - top;
    const rgba = new Uint8ClampedArray(areaWidth * areaHeight * 4);
    const words = new Uint32Array(memory.buffer, pixels, width * height);
    let at = 0;
    for (let y = top; y < bottom; y++) {
      for (let x = left; x < right; x++) {
        const colour = words[y * width + x];
        rgba[at] = (colour >> 16) & 255;
        rgba[at + 1] = (colour >> 8) & 255;
        rgba[at + 2] = colour & 255;
        rgba[at + 3] = 255;
        at += 4;
      }
    }
    send({type: 'window', op: 'present', surface, rgba, left, top, width: areaWidth,
      height: areaHeight}, [rgba.buffer]);
  },
  full_screen(surface, width, height) {
    send({type: 'window', op: 'full-screen', surface, width, height});
    return 1;
  },
  // 0: the time is up, 1: a close was asked for (its surface written at surfacePointer).
  wait(limitMs, surfacePointer) {
    const deliver = (event) => {
      if (!event) return 0;
      view().setInt32(surfacePointer, event.surface, true);
      return 1;
    };
    // An event already waiting is taken at once; so is a limit already reached.
    const ready = windowEvents.shift();
    if (ready || limitMs === 0) return deliver(ready);
    return new Promise((resolve) => {
      eventWaiter = {
        resume: (event) => resolve(deliver(event)),
        timer: limitMs < 0 ? null : setTimeout(() => wakeWaiter(null), limitMs),
      };
    });
  },
  // 0: OK, 1: Cancel, 2: no box shown.
  message_box(textPointer, captionPointer, okCancel, information) {
    return new Promise((resolve) => {
      boxAnswer = (answer) => {
        boxAnswer = null;
        resolve(answer === 'ok' ? 0 : answer === 'cancel' ? 1 : 2);
      };
      send({type: 'dialog', text: cString(textPointer), caption: cString(captionPointer),
        buttons: okCancel ? 'ok-cancel' : 'ok', icon: information ? 'information' : 'none'});
    });
  },
};

function cString(pointer) {
  const bytes = new Uint8Array(memory.buffer, pointer);
  return decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
}

// The calls that may wait; each suspends the program until its promise is kept.
const WAITING = {wasi_snapshot_preview1: ['fd_read', 'fd_write', 'proc_exit', 'proc_raise'],
  canvas: ['wait', 'message_box']};

function importsFor(module) {
  const given = {wasi_snapshot_preview1: system, canvas};
  const imports = {};
  for (const {module: from, name, kind} of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    // A call the runner does not give fails as the system would: not supported.
    let call = given[from]?.[name] ?? (() => ERRNO.nosys);
    if (WAITING[from]?.includes(name)) call = new WebAssembly.Suspending(call);
    (imports[from] ??= {})[name] = call;
  }
  return imports;
}

// ---- the run ----

let programName = 'program';

function finish(end, why = null) {
  if (finished) return;
  finished = true;
  send({type: 'ended', end, why, files: folderFiles()});
}

// The signals by their numbers, as on Linux and in the system interface.
const SIGNALS = {4: 'SIGILL', 6: 'SIGABRT', 8: 'SIGFPE', 11: 'SIGSEGV'};

// The end of what the program wrote to standard error, where the C++ runtime
// says why it aborts.
let errorTail = '';

function keepErrorTail(list, count) {
  for (const {pointer, length} of pieces(list, count)) {
    const kept = Math.min(length, 1024);
    errorTail = (errorTail + textAt(pointer + length - kept, kept)).slice(-1024);
  }
}

// Why a program aborts, where the browser differs from a native build: an
// exception that nothing caught (the runtime's message, as LLVM's library
// words it, or as GNU's does), or the memory that ran out.
function abortReason() {
  const uncaught = /terminating due to uncaught exception of type ([\w:]*\w)|terminate called after throwing an instance of '([^']+)'/
      .exec(errorTail);
  if (!uncaught) return null;
  return (uncaught[1] ?? uncaught[2]) === 'std::bad_alloc' ? 'memory' : 'uncaught';
}

// Whether the program's calls went deeper than the browser's stack for them:
// a RangeError in Chromium, an InternalError in Firefox.
const stackExhausted = (error) => (error instanceof RangeError && /call stack/i.test(error.message)) ||
  (error?.name === 'InternalError' && /too much recursion/i.test(error.message));

// The traps of WebAssembly, as Chromium and Firefox word them, and the signal a
// native run gets where it stops so.
const TRAPS = [
  [/divide by zero|divide result unrepresentable|integer overflow/i, 'SIGFPE'],
  [/out of bounds/i, 'SIGSEGV'],
  // What the compiler puts where code must never run (abort() raises SIGABRT).
  [/unreachable/i, 'SIGILL'],
];

// How a run that did not return ends: a trap, or calls deeper than the browser
// allows, as the signal of a native run; {end, why}.
function ending(error) {
  if (stackExhausted(error)) return {end: 'signal SIGSEGV', why: 'stack'};
  const trap = error instanceof WebAssembly.RuntimeError &&
    TRAPS.find(([words]) => words.test(error.message));
  const signal = trap ? trap[1] : 'SIGSEGV';
  return {end: `signal ${signal}`, why: signal === 'SIGILL' ? 'unreachable' : null};
}

// An exception that nothing caught reaches the runner only where the program's
// own catch around main (web/build/compiler/uncaught_exceptions.cpp) cannot take it,
// as in the making of a global object. As natively, std::terminate (which such
// a program exports) is called: its handler runs, and the default one aborts.
async function uncaught(instance) {
  const terminate = instance.exports._ZSt9terminatev;
  if (typeof terminate !== 'function') {
    postMessage({type: 'output', stream: 2,
      bytes: encoder.encode('terminate called after an exception that nothing caught\n')});
    return {end: 'signal SIGABRT', why: 'uncaught'};
  }
  try {
    await WebAssembly.promising(terminate)();
    return {end: 'signal SIGABRT', why: 'uncaught'};
  } catch (error) {
    return error instanceof WebAssembly.Exception ? {end: 'signal SIGABRT', why: 'uncaught'} : ending(error);
  }
}

// Whether the program reads the clock: a program compiled to WebAssembly asks the
// system for the time through this one import, and only a program that does has it.
const readsClock = (module) => WebAssembly.Module.imports(module)
    .some(({module: from, name}) => from === 'wasi_snapshot_preview1' && name === 'clock_time_get');

async function start({program, clock, fixClock, files: given, wasm}) {
  programName = program;
  clockSecond = clock ?? null;
  for (const [name, bytes] of Object.entries(given || {})) {
    files.set(name, {data: new Uint8Array(bytes), size: bytes.length});
  }
  // Without Promise Integration no program can wait for an answer: none is run
  // (the page says why), and no ending is made up for it.
  if (typeof WebAssembly.Suspending !== 'function' || typeof WebAssembly.promising !== 'function') {
    postMessage({type: 'refused'});
    return;
  }
  let instance;
  try {
    const module = wasm ? await WebAssembly.compile(wasm) :
      await WebAssembly.compileStreaming(fetch(`programs/${program}.wasm`));
    if (clockSecond === null && fixClock && readsClock(module)) {
      // So that the run's copied session plays the same draws again.
      clockSecond = Math.floor(Date.now() / 1000);
      postMessage({type: 'clock', second: clockSecond});
    }
    instance = await WebAssembly.instantiate(module, importsFor(module));
  } catch (error) {
    postMessage({type: 'output', stream: 2, bytes: encoder.encode(`The program could not be loaded: ${error}\n`)});
    finish('signal SIGABRT');
    return;
  }
  memory = instance.exports.memory;
  try {
    await WebAssembly.promising(instance.exports._start)();
    finish('exit 0');
  } catch (error) {
    const {end, why} = error instanceof WebAssembly.Exception ? await uncaught(instance) : ending(error);
    finish(end, why);
  }
}

self.onmessage = ({data}) => {
  switch (data.type) {
    case 'start':
      ahead = data.ahead ?? Infinity;
      start(data);
      break;
    case 'input': {
      const bytes = encoder.encode(data.text);
      const joined = new Uint8Array(typed.length + bytes.length);
      joined.set(typed);
      joined.set(bytes, typed.length);
      typed = joined;
      answerReader();
      break;
    }
    case 'end-input':
      inputEnded = true;
      answerReader();
      break;
    case 'shown':
      shown(data.messages);
      break;
    case 'close-window':  // surface -1: the whole program is asked to end
      windowEvents.push({surface: data.surface});
      if (eventWaiter) wakeWaiter(windowEvents.shift());
      break;
    case 'box-answer':
      if (boxAnswer) boxAnswer(data.answer);
      break;
  }
};
