// worker: the page's compiler, in a module Worker (see client.js). Loads clang
// and lld in WebAssembly (@yowasp/clang, as patched and trimmed by build.js) on
// its first compile (or ahead of it, when the page asks), from the browser's
// Cache Storage when a visit before has kept them (the site's service worker
// leaves these files to it), and compiles each program as the site's were
// built (toolchain.js). It fetches the package's files itself and gives them
// to the package (web/build/patches/yowasp-clang-supplied-files.patch), so that a
// compile starts before the last of them has come, and the compiler first runs
// in a worker of its own while they come in (warm.js).
import {buildProgram} from './toolchain.js';
import {readTar} from './tar.js';
import {XzReadableStream} from '../vendor/xz-decompress.js';

const CACHE = 'collection-compiler';
let compiler = null;  // loading it: a promise of {runClang, manifest, ...} (see load)
// The compiler's /usr, filled as its resources come: one for the worker's life,
// as the package keeps what it is first given.
const usr = {};

// What xz writes begins with these bytes.
const XZ_MAGIC = [0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00];

// `stream` unpacked as it comes in, when it is xz's; as it is when the host has
// unpacked it already.
async function unpacked(stream) {
  const reader = stream.getReader();
  const head = [];
  let length = 0;
  while (length < XZ_MAGIC.length) {
    const {done, value} = await reader.read();
    if (done) break;
    head.push(value);
    length += value.length;
  }
  const start = new Uint8Array(length);
  head.reduce((at, chunk) => (start.set(chunk, at), at + chunk.length), 0);
  // The stream whole again: what was read, then the rest.
  const whole = new ReadableStream({
    start(controller) {
      if (length) controller.enqueue(start);
    },
    async pull(controller) {
      const {done, value} = await reader.read();
      if (done) {
        controller.close();
      } else {
        controller.enqueue(value);
      }
    },
    cancel: (reason) => reader.cancel(reason),
  });
  return XZ_MAGIC.every((byte, at) => start[at] === byte) ? new XzReadableStream(whole) : whole;
}

// The compiler's files, each kept in Cache Storage under its name and hash
// (manifest.json), so a new build's files replace the old ones. A file fetched
// is given to the compiler as it comes in (its WebAssembly is compiled while it
// streams in), and kept at the same time (`keeping` gets the promise of each
// file kept); `whole` is called once all of it has come.
async function cachingFetch(manifest, report, fetch, keeping) {
  // Cache Storage is there only on https and on this machine's own addresses.
  const cache = self.caches ? await caches.open(CACHE) : {keys: async () => [], match: async () => undefined,
    put: async () => {}, delete: async () => {}};
  const kept = new Map((await cache.keys()).map((request) => [new URL(request.url).pathname, request]));
  return async (url, whole = () => {}) => {
    const name = new URL(url).pathname.split('/').pop();
    const entry = manifest.files[name];
    if (!entry) return fetch(url);
    const key = new URL(`${name}?${entry.hash}`, url);
    const found = await cache.match(key);
    if (found) {
      report(name, entry.size);
      whole();
      return found;
    }
    const response = await fetch(new URL(`${name}.xz`, url));
    if (!response.ok) throw new Error(`${name}.xz: ${response.status} ${response.statusText}`);
    let fetched = 0;
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        fetched += chunk.length;
        report(name, Math.min(fetched, entry.size));
        controller.enqueue(chunk);
      },
      flush() {
        report(name, entry.size);
        whole();
      },
    }));
    const [forCache, forCompiler] = (await unpacked(counted)).tee();
    const headers = {'Content-Type': name.endsWith('.wasm') ? 'application/wasm' : 'application/x-tar'};
    // A file that could not be kept (the browser's storage full) is fetched
    // again on the next visit.
    keeping.push(cache.put(key, new Response(forCache, {headers})).then(() => {
      const old = kept.get(key.pathname);
      if (old && old.url !== key.href) return cache.delete(old);
    }).catch(() => {}));
    return new Response(forCompiler, {headers});
  };
}

async function load() {
  const manifest = await fetch(new URL('./manifest.json', import.meta.url), {cache: 'no-cache'})
      .then((response) => response.json());
  const loaded = {};
  const total = Object.values(manifest.files).reduce((sum, file) => sum + file.size, 0);
  const report = (name, bytes) => {
    loaded[name] = bytes;
    postMessage({type: 'progress', total,
      loaded: Object.values(loaded).reduce((sum, count) => sum + count, 0)});
  };
  // The WebAssembly first, each module compiled while it streams in; then the
  // resources' parts, one at a time (files are unpacked one at a time, and one
  // fetched while it waits for its turn would hold back its share of the line),
  // each put into the compiler's /usr once it has come: first what a compile
  // reads, then what a link reads. Meanwhile a worker of its own runs the
  // compiler on a small program (warm.js).
  const keeping = [];
  const kept = await cachingFetch(manifest, report, globalThis.fetch, keeping);
  const here = (name) => new URL(name, import.meta.url).href;
  const modules = Object.keys(manifest.files).filter((name) => name.endsWith('.wasm'));
  let modulesCome = 0;
  let resourcesNow;
  let turn = new Promise((resolve) => {
    resourcesNow = resolve;
  });
  const moduleCome = () => ++modulesCome === modules.length && resourcesNow();
  const compiled = Promise.all(modules.map(async (name) =>
    [name, await WebAssembly.compileStreaming(kept(here(name), moduleCome))])).then(Object.fromEntries);
  const parts = {};
  for (const [use, name] of Object.entries(manifest.resources)) {
    const after = turn;
    let partCome;
    turn = new Promise((resolve) => {
      partCome = resolve;
    });
    parts[use] = after.then(() => kept(here(name), partCome)).then((response) => response.arrayBuffer())
        .then((bytes) => unpackInto(usr, readTar(new Uint8Array(bytes))));
  }
  const {runClang, runLLVM, supply} = await import('./bundle.js');
  supply({modules: compiled, usr});
  await runLLVM(null, {}, {fetchProgress() {}});
  const warm = warming(await compiled, manifest);
  const whole = Promise.all(Object.values(parts));
  return {
    manifest,
    // Once a compile starts, it has the processor to itself.
    stopWarming: () => warm?.terminate(),
    // A compile waits for what it reads, anything else for all of it.
    runClang: async (args, ...rest) => {
      await (args.includes('-c') ? parts.compile : whole);
      return runClang(args, ...rest);
    },
    compilable: parts.compile,
    // Loaded once it is kept too, so that a page reloaded after a compile finds it.
    kept: whole.then(() => Promise.all(keeping)),
  };
}

// The files of a tar archive (tar.js's entries) put into `tree`, the folders
// that it holds already kept.
function unpackInto(tree, entries) {
  for (const {name, type, data} of entries) {
    const parts = name.split('/');
    let folder = tree;
    for (const part of parts.slice(0, -1)) folder = folder[part] ??= {};
    if (type === 'directory') {
      folder[parts.at(-1)] ??= {};
    } else {
      folder[parts.at(-1)] = data;
    }
  }
}

// The warming worker, given the compiled modules; null where it cannot start
// (the page's compiler works without it, its first compile slower).
function warming(modules, manifest) {
  try {
    const worker = new Worker(new URL('./warm.js', import.meta.url), {type: 'module'});
    worker.onmessage = () => worker.terminate();
    worker.onerror = () => worker.terminate();
    worker.postMessage({modules, manifest});
    return worker;
  } catch (error) {
    return null;
  }
}

// The compiler, loaded once; asked again after a load that failed.
function loaded() {
  compiler ??= load().then((loading) => {
    loading.kept.catch(() => {
      compiler = null;
    });
    return loading;
  }, (error) => {
    compiler = null;
    throw error;
  });
  return compiler;
}

let announced = Promise.resolve();  // the page told that the compiler is loaded

self.onmessage = async ({data}) => {
  if (data.type === 'load') {
    // Fetched ahead of the first compile (see client.js prepare); told before
    // the result of a compile asked meanwhile.
    announced = loaded().then((loading) => loading.kept).then(() => true, () => false)
        .then((ok) => postMessage({type: 'loaded', ok}));
    return;
  }
  if (data.type !== 'compile') return;
  try {
    const {runClang, manifest, compilable, kept, stopWarming} = await loaded();
    await compilable;
    stopWarming();
    postMessage({type: 'compiling'});
    const build = data.trace ? (await import('../tracer/compile.js')).buildTraced : buildProgram;
    const built = await build(runClang, manifest, data.program, data.files);
    await kept;
    await announced;
    // The program's own bytes, as an ArrayBuffer of its size.
    const result = {...built, wasm: built.wasm ? built.wasm.slice().buffer : null};
    postMessage({type: 'result', id: data.id, result}, result.wasm ? [result.wasm] : []);
  } catch (error) {
    postMessage({type: 'error', id: data.id, message: String(error && error.message || error)});
  }
};
