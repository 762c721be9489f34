// worker: the page's compiler, in a module Worker (see client.js). Loads clang
// and lld in WebAssembly (@yowasp/clang, as patched and trimmed by build.js) on
// its first compile (or ahead of it, when the page asks), from the browser's
// Cache Storage when a visit before has kept them (the site's service worker
// leaves these files to it), and compiles each program as the site's were
// built (toolchain.js).
import {buildProgram} from './toolchain.js';
import {XzReadableStream} from '../vendor/xz-decompress.js';

const CACHE = 'collection-compiler';
let compiler = null;  // loading it: a promise of {runClang, manifest}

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
  // The package's code fetches its files with the fetch it finds when it is
  // loaded, each WebAssembly after the one before has been compiled and the
  // resources beside them. Here they are asked for ahead of it, and the package is
  // given each as it asks: the WebAssembly at once, the resources once it has
  // come (files are unpacked one at a time, and one fetched while it waits for its
  // turn would hold back its share of the line), so that the WebAssembly is
  // compiled while the resources come in.
  const plainFetch = globalThis.fetch;
  const keeping = [];
  const kept = await cachingFetch(manifest, report, plainFetch, keeping);
  const here = (name) => new URL(name, import.meta.url).href;
  const modules = Object.keys(manifest.files).filter((name) => name.endsWith('.wasm'));
  let modulesCome = 0;
  let resourcesNow;
  const resourcesAfter = new Promise((resolve) => {
    resourcesNow = resolve;
  });
  const asked = new Map(Object.keys(manifest.files).map((name) => {
    const response = modules.includes(name) ?
      kept(here(name), () => ++modulesCome === modules.length && resourcesNow()) :
      resourcesAfter.then(() => kept(here(name)));
    response.catch(() => {});  // (the package hears of a failure when it asks)
    return [here(name), response];
  }));
  globalThis.fetch = (url, options) => {
    const address = (url instanceof URL || typeof url === 'string') && new URL(url, self.location.href).href;
    if (!address || !address.startsWith(new URL('./', import.meta.url).href)) return plainFetch(url, options);
    const response = asked.get(address) ?? kept(address);
    asked.delete(address);
    return response;
  };
  const {runClang, runLLVM} = await import('./bundle.js');
  await runLLVM(null, {}, {fetchProgress() {}});
  // Loaded once it is kept too, so that a page reloaded after a compile finds it.
  await Promise.all(keeping);
  return {runClang, manifest};
}

// The compiler, loaded once; asked again after a load that failed.
function loaded() {
  compiler ??= load().catch((error) => {
    compiler = null;
    throw error;
  });
  return compiler;
}

self.onmessage = async ({data}) => {
  if (data.type === 'load') {
    // Fetched ahead of the first compile (see client.js prepare).
    postMessage({type: 'loaded', ok: await loaded().then(() => true, () => false)});
    return;
  }
  if (data.type !== 'compile') return;
  try {
    const {runClang, manifest} = await loaded();
    postMessage({type: 'compiling'});
    const build = data.trace ? (await import('../tracer/compile.js')).buildTraced : buildProgram;
    const built = await build(runClang, manifest, data.program, data.files);
    // The program's own bytes, as an ArrayBuffer of its size.
    const result = {...built, wasm: built.wasm ? built.wasm.slice().buffer : null};
    postMessage({type: 'result', id: data.id, result}, result.wasm ? [result.wasm] : []);
  } catch (error) {
    postMessage({type: 'error', id: data.id, message: String(error && error.message || error)});
  }
};
