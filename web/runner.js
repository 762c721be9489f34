// runner: runs one program of the collection in a Web Worker, off the page's
// main thread, so the page stays responsive and can stop the program at any time.
//
// The page sends:   {type: 'start', program, clock, files}   once, first
//                   {type: 'input', text}                     a typed line
//                   {type: 'end-input'}                       no more input
//                   {type: 'close-window', surface}           a window's close button
//                   {type: 'box-answer', answer}              'ok' or 'cancel'
// The worker sends: {type: 'output', stream: 1 | 2, bytes}    as the program writes
//                   {type: 'waiting', files} / {type: 'running'}  around every wait for input
//                   {type: 'ended', end, files}               'exit N' or 'signal SIGABRT'
//                   {type: 'window', op, surface, ...}        a window opens, changes, closes
//                   {type: 'dialog', text, caption, buttons, icon}  a message box to show
'use strict';

const encoder = new TextEncoder();
let typed = new Uint8Array(0);  // typed and not yet read by the program
let inputEnded = false;
let reader = null;              // the program's read that waits for input
let finished = false;

function takeInput(capacity) {
  if (typed.length > 0) {
    const bytes = typed.subarray(0, capacity);
    typed = typed.subarray(bytes.length);
    return bytes;
  }
  return inputEnded ? new Uint8Array(0) : null;
}

function awaitInput(capacity, resume) {
  reader = {capacity, resume};
  // The files as they stand now, so a stopped program leaves what it wrote.
  postMessage({type: 'waiting', files: safeWorkingFiles()});
}

function answerReader() {
  const bytes = reader && takeInput(reader.capacity);
  if (bytes === null || reader === null) return;
  const {resume} = reader;
  reader = null;
  postMessage({type: 'running'});
  guarded(() => resume(bytes));
}

// The files the program left in its working folder.
function workingFiles() {
  const files = {};
  for (const name of FS.readdir('.')) {
    if (FS.isFile(FS.stat(name).mode)) files[name] = FS.readFile(name);
  }
  return files;
}

function safeWorkingFiles() {
  try {
    return workingFiles();
  } catch (error) {
    return {};  // a program that broke its file system leaves no files behind
  }
}

function writeError(text) {
  if (!finished) postMessage({type: 'output', stream: 2, bytes: encoder.encode(text)});
}

function finish(end) {
  if (finished) return;
  finished = true;
  postMessage({type: 'ended', end, files: safeWorkingFiles()});
}

// Runs a piece of the program; its exit arrives as a thrown ExitStatus once the
// end is reported, and anything else thrown is a crash.
function guarded(work) {
  try {
    work();
  } catch (error) {
    if (!(error && error.name === 'ExitStatus')) {
      writeError(`${error}\n`);
      finish('signal SIGABRT');
    }
  }
}

// The window programs' screen: canvases and dialogs of the page
// (platform/canvas/). The page's answers come back as messages.
const windowEvents = [];  // close requests not yet taken: {surface}
let eventWaiter = null;   // the program's wait for one: {resume, timer}
let boxAnswer = null;     // the open message box's answer

function wakeWaiter(event) {
  const {resume, timer} = eventWaiter;
  eventWaiter = null;
  clearTimeout(timer);
  guarded(() => resume(event));
}

const canvas = {
  open: (surface, title, width, height, resizable) =>
    postMessage({type: 'window', op: 'open', surface, title, width, height, resizable}),
  show: (surface) => postMessage({type: 'window', op: 'show', surface}),
  close: (surface) => postMessage({type: 'window', op: 'close', surface}),
  present: (surface, rgba, left, top, width, height) => postMessage(
      {type: 'window', op: 'present', surface, rgba, left, top, width, height}, [rgba.buffer]),
  fullScreen: (surface, width, height) =>
    postMessage({type: 'window', op: 'full-screen', surface, width, height}),
  nextEvent: () => windowEvents.shift() || null,
  awaitEvent: (limitMs, resume) => {
    eventWaiter = {resume, timer: limitMs < 0 ? null : setTimeout(() => wakeWaiter(null), limitMs)};
  },
  messageBox: (question, resume) => {
    boxAnswer = (answer) => {
      boxAnswer = null;
      guarded(() => resume(answer));
    };
    postMessage({type: 'dialog', ...question});
  },
};

function start({program, clock, files}) {
  if (clock !== null && clock !== undefined) {
    // The calendar stands still at the given second, as in the native tests.
    Date.now = () => clock * 1000;
  }
  self.Module = {
    noInitialRun: true,
    locateFile: (name) => `programs/${name}`,
    write: (stream, bytes) => postMessage({type: 'output', stream, bytes}, [bytes.buffer]),
    takeInput,
    awaitInput,
    canvas,
    onExit: (status) => finish(`exit ${status}`),
    // abort() ends the program as the abort signal does; a failed assertion
    // first says which condition failed (the runtime's wording, not glibc's).
    onAbort: (reason) => {
      if (reason) writeError(`${reason}\n`);
      finish('signal SIGABRT');
    },
    print: () => {},  // the program's own output arrives through write
    // The runtime's own messages; the one that repeats an abort's reason is left out.
    printErr: (text) => {
      if (!String(text).startsWith('Aborted(')) writeError(`${text}\n`);
    },
    preRun: [() => {
      for (const [name, bytes] of Object.entries(files || {})) FS.writeFile(name, bytes);
    }],
    // A program built with Asyncify gives a promise of main's status; one
    // built without (it never waits) gives the status itself.
    onRuntimeInitialized: () => guarded(() => {
      Promise.resolve(Module.ccall('main', 'number', [], [], {async: true})).then(
          (status) => guarded(() => Module.endProgram(status)),
          () => finish('signal SIGABRT'));
    }),
  };
  importScripts(`programs/${program}.js`);
}

self.onmessage = ({data}) => {
  switch (data.type) {
    case 'start':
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
    case 'close-window':  // surface -1: the whole program is asked to end
      windowEvents.push({surface: data.surface});
      if (eventWaiter) wakeWaiter(windowEvents.shift());
      break;
    case 'box-answer':
      if (boxAnswer) boxAnswer(data.answer);
      break;
  }
};
