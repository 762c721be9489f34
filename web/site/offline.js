// offline: the page with no network. The service worker (service-worker.js)
// keeps the site after one visit; the compiler's worker keeps the compiler once
// it has been fetched (compiler/worker.js, in Cache Storage).

// Asks the browser to keep the site. Service workers exist only on https and on
// this machine's own addresses; elsewhere the page works online as before.
export function keepSite() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js').catch(() => {
    // Not kept: the page works online all the same.
  });
}

export const offline = () => navigator.onLine === false;

// Whether this browser keeps every file of the compiler, as compiler/worker.js
// keeps them (its cache, each file under its name and hash): then a change
// compiles with no network.
export async function compilerKept() {
  if (!self.caches) return false;
  try {
    const response = await fetch('compiler/manifest.json');
    if (!response.ok) return false;
    const {files} = await response.json();
    const cache = await caches.open('collection-compiler');
    for (const [name, {hash}] of Object.entries(files)) {
      if (!await cache.match(new URL(`compiler/${name}?${hash}`, location.href))) return false;
    }
    return true;
  } catch (error) {
    return false;
  }
}

// What the page says while offline, or '' when online.
export async function offlineWords() {
  if (!offline()) return '';
  if (!navigator.serviceWorker?.controller) {
    return 'You are offline, and this browser has not kept the page yet: only what it has already ' +
        'loaded works until you are online again.';
  }
  return await compilerKept() ?
    'You are offline: every program plays, and your changes compile with the compiler this browser keeps.' :
    'You are offline: every program plays, but a change cannot be compiled until you are online again, ' +
      'as the compiler has not been fetched yet.';
}
