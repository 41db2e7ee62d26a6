// The service worker: keeps the game's files in a cache named after their
// hash, so the page starts offline after the first visit and a new build
// replaces the old files as a whole.
const CACHE = '@CACHE_NAME@';
const FILES = ['./', './index.html', './mergefront.js', './mergefront.wasm', './mergefront.data',
  './manifest.webmanifest', './icon-256.png', './icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('mergefront-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Cache first for the game's own files (the address without its query);
// anything else goes to the network.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
