// tracer_in_node: the tracer in Node, for the tests and the benchmarks: the page's
// compiler as the web build keeps it (build/web/compiler-cache/compiler), the
// runner's system interface in a context of its own, and the tracer's record.
import {readFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {webcrypto} from 'node:crypto';
import vm from 'node:vm';
import {buildTraced} from '../../web/site/tracer/compile.js';
import {recordRun} from '../../web/site/tracer/record.js';
import {collectionPath, ownFilesOf} from '../../web/site/tracer/files.js';

const WEB = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'site');

// The runner's system interface, as the tracer's worker has it after
// importScripts('runner.js', 'runner_access.js').
export function runnerInNode() {
  const context = {postMessage() {}, performance, crypto: webcrypto, TextEncoder, TextDecoder, WebAssembly,
    console, setTimeout, clearTimeout};
  context.self = context;
  vm.createContext(context);
  vm.runInContext(readFileSync(join(WEB, 'runner.js'), 'utf-8'), context, {filename: 'runner.js'});
  vm.runInContext(readFileSync(join(WEB, 'tracer', 'runner_access.js'), 'utf-8'), context,
      {filename: 'runner_access.js'});
  return context.runnerAccess;
}

// A tracer for the site in `site` (build/web/site) with the compiler in `compiler`.
export async function nodeTracer(site, compiler) {
  const {runClang, runLLVM} = await import(pathToFileURL(join(compiler, 'bundle.js')).href);
  await runLLVM(null, {}, {fetchProgress() {}});
  const manifest = JSON.parse(readFileSync(join(site, 'compiler', 'manifest.json'), 'utf-8'));
  const catalogue = JSON.parse(readFileSync(join(site, 'catalogue.json'), 'utf-8'));
  return {
    catalogue,
    // A request as recordTrace takes it; gives {trace, timings}.
    async record(request) {
      const entry = catalogue.programs.find((program) => program.name === request.program);
      const started = performance.now();
      const files = entry.sources.map(({name, path}) =>
        ({name, text: request.files?.[collectionPath(entry, name)] ?? readFileSync(join(site, path), 'utf-8')}));
      const built = await buildTraced(runClang, manifest, {libraries: entry.libraries}, files);
      const compiled = performance.now();
      if (!built.ok) {
        const error = new Error(`${request.program} does not compile`);
        error.compileErrors = built.messages;
        throw error;
      }
      const {ownFiles, sources} = ownFilesOf(entry, files);
      const {trace} = recordRun({runner: runnerInNode(), bytes: built.wasm, ownFiles, sources,
        program: request.program, transcript: request.transcript, input: request.input,
        files: request.files_folder, clock: request.clock, limit: request.limit});
      return {trace, timings: {compile: compiled - started, record: performance.now() - compiled}};
    },
  };
}
