// Keeps every file of one build of the game, so after one visit it starts and plays offline.
// Each build has a cache of its own, named after it (version and a hash of all files, this
// worker's text among them, so a changed worker is always a new build). A new build is kept
// only when every one of its files arrived whole; then it takes over and the old cache is
// deleted.
// A page asks for each file under its own build's name (?build=), so it gets only that build's
// files: a page whose build has just been replaced is reloaded, never served a mix.
const BUILD = "@BUILD@";
const PREFIX = "cupcake-kitchen-";
const CACHE = PREFIX + BUILD;
const GONE = 410;

function sha256Hex(bytes) {
  return crypto.subtle.digest("SHA-256", bytes).then((digest) =>
    Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join(""));
}

// Every file from the server itself (past any HTTP cache), each checked against the list's
// SHA-256, before the first is stored: a server still being copied to fails here.
async function fetchBuild() {
  const listReply = await fetch("files.json", {cache: "reload"});
  if (!listReply.ok) throw new Error("files.json: HTTP " + listReply.status);
  const list = await listReply.clone().json();
  if (list.build !== BUILD) throw new Error("files.json is of build " + list.build);
  const replies = await Promise.all(["./", ...list.files].map(async (name) => {
    const reply = await fetch(name, {cache: "reload"});
    if (!reply.ok) throw new Error(name + ": HTTP " + reply.status);
    const expected = list.sha256[name === "./" ? "index.html" : name];
    if ((await sha256Hex(await reply.clone().arrayBuffer())) !== expected)
      throw new Error(name + " is not this build's");
    return [name, reply];
  }));
  return {list: listReply, replies};
}

// The list goes in last: a cache holding it holds the whole build.
const isWhole = () => caches.match("files.json", {cacheName: CACHE}).then((kept) => !!kept);

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    // Kept already (this build's worker again under another name): in use, left as it is.
    if (!(await isWhole())) {
      await caches.delete(CACHE); // what an install cut short left
      try {
        const {list, replies} = await fetchBuild();
        const cache = await caches.open(CACHE);
        await Promise.all(replies.map(([name, reply]) => cache.put(name, reply)));
        await cache.put("files.json", list);
      } catch (e) {
        // Never half a build: what was stored goes, and the build before stays in use.
        await caches.delete(CACHE);
        console.error("cupcake-kitchen: build " + BUILD + " not kept offline, the one before " +
                      "stays (" + e.message + ")");
        throw e;
      }
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name !== CACHE && name.startsWith(PREFIX)) await caches.delete(name);
    await self.clients.claim();
  })());
});

// A page of a replaced build still loading: it starts again, now on this build. Pictures do
// not ask for it: a page playing for days may fetch one again, and it plays on.
async function reloadPage(clientId) {
  const client = clientId && await self.clients.get(clientId);
  if (client && client.navigate) await client.navigate(client.url).catch(() => {});
}

async function answer(event, url) {
  const request = event.request;
  // What the browser opens is of this build; the page's own address with its options is
  // the page.
  const build = request.mode === "navigate" ? BUILD : url.searchParams.get("build") || BUILD;
  const key = url.pathname.endsWith("/") || url.pathname.endsWith("/index.html")
    ? new URL("./", self.location).href : request;
  // Only looked up, never opened: opening would make an empty cache of a deleted build.
  const kept = await caches.match(key, {cacheName: PREFIX + build, ignoreSearch: true});
  if (kept) return kept;
  if (build !== BUILD && await caches.has(CACHE)) {
    if (request.destination !== "image") event.waitUntil(reloadPage(event.clientId));
    return new Response(null, {status: GONE, statusText: "Replaced by a newer build"});
  }
  return fetch(request);
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  if (event.request.cache === "no-store") return; // asked of the server itself
  event.respondWith(answer(event, url));
});
