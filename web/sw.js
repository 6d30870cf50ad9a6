// Keeps the site for offline use: answers from the cache, refreshes it from
// the network when there is one.
const Cache = 'kt11-site';
const Files = ['./', 'index.html', 'page.js', 'page.css', 'kt11.js', 'kt11.wasm', 'kt11.data',
               'NOTICE.txt', 'LICENSE.txt', 'LICENSE-libopenmpt.txt'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(Cache).then(cache => cache.addAll(Files)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', event => event.waitUntil(self.clients.claim()));
self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(Cache).then(cache =>
    fetch(event.request).then(response => {
      if (response.ok) cache.put(event.request, response.clone());
      return response;
    }).catch(() => cache.match(event.request, { ignoreSearch: true }))));
});
