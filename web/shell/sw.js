// Keeps every file of one build of the game, so after one visit it starts and plays offline.
// The cache is named after the build (version and a hash of all files): a new build fills a
// new cache whole, is used only once complete, and then the old one is deleted, never a mix.
const BUILD = "@BUILD@";
const CACHE = "cupcake-kitchen-" + BUILD;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const list = await (await fetch("files.json", {cache: "no-store"})).json();
    const cache = await caches.open(CACHE);
    await cache.addAll(["./", "files.json", ...list.files]);
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name !== CACHE && name.startsWith("cupcake-kitchen-")) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page's own address with its options is the page.
    const key = url.pathname.endsWith("/") || url.pathname.endsWith("/index.html")
      ? new URL("./", self.location).href : event.request;
    const kept = await cache.match(key, {ignoreSearch: true});
    return kept || fetch(event.request);
  })());
});
