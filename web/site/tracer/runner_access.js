// runner_access: the runner's system interface for the tracer. A classic
// script, run after web/site/runner.js in the same global scope (importScripts in
// the tracer's worker, one context in Node), so that a traced run has the
// runner's own working folder, clock and program name: the run the learner
// played, run again.
/* global system, files, memory, clockSecond, programName, folderFiles, ending */
/* eslint-disable no-global-assign */
globalThis.runnerAccess = {
  system,
  ending,
  // The run's program name, its calendar (a second, or null for the real
  // clock) and the working folder as it was when the run began.
  start({program, clock, files: given}) {
    programName = program;
    clockSecond = clock ?? null;
    files.clear();
    for (const {name, bytes} of given || []) files.set(name, {data: new Uint8Array(bytes), size: bytes.length});
  },
  setMemory(programMemory) {
    memory = programMemory;
  },
  folder: () => folderFiles(),
};
