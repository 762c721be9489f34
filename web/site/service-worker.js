// service-worker: keeps the site in the browser, so that after one visit every
// program plays with no network. web/build/make-site writes the lists below: every
// file of the site with the hash of its content, and the version, the hash of
// them all. Each version is kept whole in a cache of its own, filled before it
// takes over; a page is served by one version only, so a new site replaces the
// old one and never mixes with it. The compiler's large files are not here:
// its worker keeps them (compiler/worker.js), once a learner has run a change.
const VERSION = '';
// Kept when this version is installed: the page, its libraries, every program
// and its sources.
const KEPT = {};
// Kept once the page has fetched them: the recorded runs and the tracer (Watch it run).
const KEPT_WHEN_FETCHED = {};

const CACHE = `collection-site-${VERSION}`;
const scope = new URL(self.registration.scope);

// The first 16 hexadecimal digits of the SHA-256 of `bytes`, as make-site writes them.
async function hashOf(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...digest.slice(0, 8)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Fetches `path`; gives it with whether it is this version's: one whose
// content has another hash comes from another version of the site.
async function fetchChecked(path) {
  const response = await fetch(new URL(path, scope), {cache: 'no-cache'});
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  const bytes = await response.arrayBuffer();
  const ours = await hashOf(bytes) === (KEPT[path] ?? KEPT_WHEN_FETCHED[path]);
  return {ours, response: new Response(bytes, {headers: {'Content-Type': response.headers.get('Content-Type') || ''}})};
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const waiting = Object.keys(KEPT);
    // A few at a time, so that the program the page is starting is not held up.
    await Promise.all(Array.from({length: 4}, async () => {
      while (waiting.length) {
        const path = waiting.shift();
        if (await cache.match(new URL(path, scope))) continue;
        const {ours, response} = await fetchChecked(path);
        // Installed again on a later visit, once the site is whole.
        if (!ours) throw new Error(`${path} is of another version of the site`);
        await cache.put(new URL(path, scope), response);
      }
    }));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('collection-site-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function answer(path) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(new URL(path, scope));
  if (kept) return kept;
  const {ours, response} = await fetchChecked(path);
  if (ours) await cache.put(new URL(path, scope), response.clone());
  return response;
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  // The page's address may carry ?clock=SECOND; the file is the same.
  let path = url.pathname.slice(scope.pathname.length);
  if (path === '' && event.request.mode === 'navigate') path = 'index.html';
  if (!(path in KEPT) && !(path in KEPT_WHEN_FETCHED)) return;
  if (url.search && event.request.mode !== 'navigate') return;
  event.respondWith(answer(path));
});
