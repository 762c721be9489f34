// page: the page's tracer. Records the trace of one run of a console or file
// program, as built or as changed, on the answers given: the program's sources
// compiled again for tracing by the page's compiler (web/site/compiler/client.js,
// {trace: true}), then run in the tracer's worker (worker.js), which records
// each step (record.js). Nothing of it is fetched before the first trace.
//
//   const trace = await recordTrace({program, files, input, files_folder, clock,
//                                    transcript, limit}, {compiler});
//
// program: the program's name; files: its own files as the editor holds them,
// by their paths in the collection (those not given are the site's); input:
// what was typed, each answer ending in '\n'; files_folder: the working folder
// as it was when the run began ([{name, bytes}], or null for an empty one);
// clock: the second the calendar stood at in that run, or null; transcript:
// what was played, in the trace's words; limit: the steps at most (5000).
// compiler: the page's Compiler, to share its worker (else the tracer's own).
// Resolves the trace in the form of testing/TRACES.md; rejects with an Error
// whose `compileErrors` holds the compiler's messages when the files do not
// compile.
import {Compiler} from '../compiler/client.js';
import {collectionPath, ownFilesOf} from './files.js';
import {LIMIT} from './record.js';

// The longest a traced run may take before its trace stops (a program that
// computes without end), and the longest the worker may take over it at all.
const RUN_SECONDS = 10;
const WORKER_SECONDS = 20;

let ownCompiler = null;
let catalogue = null;

async function entryOf(name) {
  catalogue ??= fetch(new URL('../catalogue.json', import.meta.url)).then((response) => response.json());
  const entry = (await catalogue).programs.find((program) => program.name === name);
  if (!entry || entry.kind === 'window') throw new Error(`${name} is not a console or file program of the collection`);
  return entry;
}

async function sourcesOf(entry, given = {}) {
  return Promise.all(entry.sources.map(async ({name, path}) => ({
    name,
    text: given[collectionPath(entry, name)] ??
      await fetch(new URL(`../${path}`, import.meta.url)).then((response) => response.text()),
  })));
}

function recordInWorker(message) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./worker.js', import.meta.url));
    const timer = setTimeout(() => {
      worker.terminate();
      reject(new Error(`the traced run did not end within ${WORKER_SECONDS} s`));
    }, WORKER_SECONDS * 1000);
    const done = () => {
      clearTimeout(timer);
      worker.terminate();
    };
    worker.onmessage = ({data}) => {
      done();
      if (data.type === 'trace') resolve(data.trace);
      else reject(new Error(data.message));
    };
    worker.onerror = (event) => {
      done();
      reject(new Error(event.message || 'the tracer failed'));
    };
    worker.postMessage(message, [message.bytes]);
  });
}

export async function recordTrace(request, {compiler = null} = {}) {
  const entry = await entryOf(request.program);
  const files = await sourcesOf(entry, request.files || {});
  compiler ??= ownCompiler ??= new Compiler();
  const built = await compiler.compile(entry, files, {trace: true});
  if (!built.ok) {
    const error = new Error(`${request.program} does not compile`);
    error.compileErrors = built.messages;
    throw error;
  }
  const {ownFiles, sources} = ownFilesOf(entry, files);
  return recordInWorker({
    type: 'record', bytes: built.wasm, ownFiles: [...ownFiles], sources,
    program: request.program, transcript: request.transcript ?? 'your run', input: request.input ?? '',
    files: request.files_folder ?? null, clock: request.clock ?? null, limit: request.limit ?? LIMIT,
    deadline: Date.now() + RUN_SECONDS * 1000,
  });
}
