// worker: the page's compiler, in a module Worker (see client.js). Loads clang
// and lld in WebAssembly (@yowasp/clang, as patched and trimmed by build.js) on
// its first compile (or ahead of it, when the page asks), from the browser's
// Cache Storage when a visit before has kept them (the site's service worker
// leaves these files to it), and compiles each program as the site's were
// built (toolchain.js).
import {buildProgram} from './toolchain.js';

const CACHE = 'collection-compiler';
let compiler = null;  // loading it: a promise of {runClang, manifest}

// Every chunk of a stream, in order. (Read with a reader: not every browser can
// go through a stream with for await.)
async function chunksOf(stream) {
  const reader = stream.getReader();
  const chunks = [];
  for (;;) {
    const {done, value} = await reader.read();
    if (done) return chunks;
    chunks.push(value);
  }
}

// The compiler's files, each kept in Cache Storage under its name and hash
// (manifest.json), so a new build's files replace the old ones.
async function cachingFetch(manifest, report, fetch) {
  // Cache Storage is there only on https and on this machine's own addresses.
  const cache = self.caches ? await caches.open(CACHE) : {keys: async () => [], match: async () => undefined,
    put: async () => {}, delete: async () => {}};
  const kept = new Map((await cache.keys()).map((request) => [new URL(request.url).pathname, request]));
  return async (url) => {
    const name = new URL(url).pathname.split('/').pop();
    const entry = manifest.files[name];
    if (!entry) return fetch(url);
    const key = new URL(`${name}?${entry.hash}`, url);
    const found = await cache.match(key);
    if (found) {
      report(name, entry.size);
      return found;
    }
    // Fetched gzipped, and unpacked here, unless the host has unpacked it already.
    const response = await fetch(new URL(`${name}.gz`, url));
    if (!response.ok) throw new Error(`${name}.gz: ${response.status} ${response.statusText}`);
    let fetched = 0;
    let first = true;
    let gzipped = false;
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        if (first) gzipped = chunk[0] === 0x1f && chunk[1] === 0x8b;
        first = false;
        fetched += chunk.length;
        report(name, Math.min(fetched, entry.size));
        controller.enqueue(chunk);
      },
    }));
    const [probe, body] = counted.tee();
    const reader = probe.getReader();
    await reader.read();
    reader.cancel();
    const unpacked = gzipped ? body.pipeThrough(new DecompressionStream('gzip')) : body;
    const chunks = await chunksOf(unpacked);
    report(name, entry.size);
    const type = name.endsWith('.wasm') ? 'application/wasm' : 'application/x-tar';
    const blob = new Blob(chunks, {type});
    const old = kept.get(key.pathname);
    if (old && old.url !== key.href) await cache.delete(old);
    await cache.put(key, new Response(blob, {headers: {'Content-Type': blob.type}}));
    return new Response(blob, {headers: {'Content-Type': blob.type}});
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
  // The package's code fetches its files with the fetch it finds when it is loaded.
  const plainFetch = globalThis.fetch;
  const kept = await cachingFetch(manifest, report, plainFetch);
  globalThis.fetch = (url, options) => (url instanceof URL || typeof url === 'string') &&
      new URL(url, self.location.href).href.startsWith(new URL('./', import.meta.url).href) ?
    kept(new URL(url, self.location.href).href) : plainFetch(url, options);
  const {runClang, runLLVM} = await import('./bundle.js');
  await runLLVM(null, {}, {fetchProgress() {}});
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
    const built = await buildProgram(runClang, manifest, data.program, data.files);
    // The program's own bytes, as an ArrayBuffer of its size.
    const result = {...built, wasm: built.wasm ? built.wasm.slice().buffer : null};
    postMessage({type: 'result', id: data.id, result}, result.wasm ? [result.wasm] : []);
  } catch (error) {
    postMessage({type: 'error', id: data.id, message: String(error && error.message || error)});
  }
};
