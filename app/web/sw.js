// The page's service worker: keeps the page's own files, so the game starts without a
// network (its start-up scene then shows the no-network state, as on a phone). The page is
// served from the network while there is one, so a new build reaches the players at once;
// the cache answers only when the network does not. Requests to other origins (the account
// server) are never answered from the cache.
const CACHE = "diamondgrove-page";
const FILES = ["./", "index.html", "diamondgrove.js", "diamondgrove.wasm", "diamondgrove.data", "settings.toml",
               "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => { event.waitUntil(self.clients.claim()); });

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(
    fetch(event.request).then((response) => {
      if (response.ok && url.search === "") {
        const copy = response.clone();
        caches.open(CACHE).then((cache) => cache.put(event.request, copy));
      }
      return response;
    }).catch(() => caches.match(event.request, {ignoreSearch: true})));
});
