// The page's service worker (build @BUILD_ID@): the game starts from its cache, with or
// without a network, and a new build comes in the background.
// - The program's files are named after their content: answered from the cache for good,
//   fetched once. On a first visit the page itself put them there (index.html), from the
//   responses it downloaded, so the install fetches only what is not there yet.
// - The faces downloaded when a text first needs them (CJK, other scripts) are kept the
//   same way from their first download on; the install does not fetch them.
// - The page's other files (index.html, settings, manifest, icons) are answered from the
//   cache and then asked for again in the background (the server answers "not modified"
//   when nothing changed), so the next start has what is new.
// Requests to other origins (the account server) and anything else go to the network.
const FILES_CACHE = "diamondgrove-files";
const PAGE_CACHE = "diamondgrove-page";
const PROGRAM = ["@GAME_JS@", "@GAME_WASM@", "@GAME_DATA@"];
const FACES = [@LAZY_FACE_NAMES@];
const PAGE = ["index.html", "settings.toml", "manifest.webmanifest", "icon-192.png", "icon-512.png"];

const scope = () => new URL(self.registration.scope);
const local = (url) => url.origin === self.location.origin && url.pathname.startsWith(scope().pathname);
const nameOf = (url) => url.pathname.slice(scope().pathname.length) || "index.html";

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const files = await caches.open(FILES_CACHE);
    for (const name of PROGRAM) {
      if (!(await files.match(name))) await files.add(name);
    }
    const page = await caches.open(PAGE_CACHE);
    await page.addAll(PAGE.map((name) => new Request(name, {cache: "no-cache"})));
    await self.skipWaiting();
  })());
});

// Files of earlier builds (and of earlier pages, which kept the program under its plain
// names) are let go once this build is in charge.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const [cache, kept] of [[FILES_CACHE, PROGRAM.concat(FACES)], [PAGE_CACHE, PAGE]]) {
      const files = await caches.open(cache);
      for (const request of await files.keys()) {
        if (!kept.includes(nameOf(new URL(request.url)))) await files.delete(request);
      }
    }
    await self.clients.claim();
  })());
});

async function fromPage(event, name) {
  const page = await caches.open(PAGE_CACHE);
  const cached = await page.match(name);
  const fresh = fetch(new Request(name, {cache: "no-cache"})).then((response) => {
    if (response.ok) return page.put(name, response.clone()).then(() => response);
    return response;
  });
  if (cached) {
    event.waitUntil(fresh.catch(() => {}));
    return cached;
  }
  return fresh;
}

async function fromProgram(name) {
  const files = await caches.open(FILES_CACHE);
  const cached = await files.match(name);
  if (cached) return cached;
  const response = await fetch(name);
  if (response.ok) await files.put(name, response.clone());
  return response;
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || !local(url)) return;
  const name = nameOf(url);
  if (PROGRAM.includes(name) || FACES.includes(name)) event.respondWith(fromProgram(name));
  else if (PAGE.includes(name) && (url.search === "" || name === "index.html")) event.respondWith(fromPage(event, name));
});
