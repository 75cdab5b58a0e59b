// The offline copy of the game. scripts/web-build writes the build's files and a version made
// from their content into this worker, so a new build is a new worker: it caches the new
// files, then drops every older copy when it takes over.
var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'horndash-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // A fresh download each, never the browser's HTTP cache of an older build.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf('horndash-') === 0 && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's URL parameters are the game's flags: every page address is the one page.
  var navigate = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(navigate ? './' : request, { ignoreSearch: navigate }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
