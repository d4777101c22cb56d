// The game's service worker: every file of one build, cached when the build is first seen, so the
// game starts and plays without the network. The program's files have content-hashed names, and a
// new build is a new cache that replaces the old one whole once it is complete.
const VERSION = %HAUL_VERSION%;
const FILES = %HAUL_FILES%;
const CACHE = `haulstrap-${VERSION}`;

self.addEventListener('install', (event) => {
  // All or nothing: a build with a file missing is not installed. The page registers this worker
  // once the game has started, so the program's files come from the browser's HTTP cache.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('haulstrap-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The page, whatever its URL parameters, is this build's page.
  const key = request.mode === 'navigate' ? 'index.html' : request;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key, { ignoreSearch: request.mode === 'navigate' }))
    .then((hit) => hit || fetch(request)));
});
