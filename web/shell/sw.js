// Keeps every file of one build of the game, so after one visit it starts and plays offline.
// Each build has a cache of its own, named after it (version and a hash of its files), with
// files.json stored last: a cache holding it is whole. Once a page has loaded it asks for the
// server's build; a newer one is fetched whole, every file checked against its SHA-256, and
// only then replaces the old cache, never a mix. This worker is the same for every build, so a
// new build needs no new worker (the browser's own check for one can wait a minute behind a
// running game). A page asks for each file under its own build's name (?build=) and gets only
// that build's files: a page whose build has just been replaced is reloaded.
const PREFIX = "cupcake-kitchen-";
const GONE = 410;
const BUILD_NAME = /^[A-Za-z0-9._-]+$/;

const isWhole = (name) => caches.match("files.json", {cacheName: name}).then((kept) => !!kept);

// The build in use: the first whole cache (a new one is whole just before the old one goes).
async function currentCache() {
  for (const name of await caches.keys())
    if (name.startsWith(PREFIX) && await isWhole(name)) return name;
  return null;
}

function sha256Hex(bytes) {
  return crypto.subtle.digest("SHA-256", bytes).then((digest) =>
    Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join(""));
}

// Every file from the server itself (past any HTTP cache), each checked against the list's
// SHA-256, before the first is stored: a server still being copied to fails here.
async function fetchBuild(list) {
  return Promise.all(["./", ...list.files].map(async (name) => {
    const reply = await fetch(name, {cache: "reload"});
    if (!reply.ok) throw new Error(name + ": HTTP " + reply.status);
    const expected = list.sha256[name === "./" ? "index.html" : name];
    if ((await sha256Hex(await reply.clone().arrayBuffer())) !== expected)
      throw new Error(name + " is not this build's");
    return [name, reply];
  }));
}

async function keepServersBuild() {
  let build = "?";
  try {
    const listReply = await fetch("files.json", {cache: "no-store"});
    if (!listReply.ok) throw new Error("files.json: HTTP " + listReply.status);
    const list = await listReply.clone().json();
    if (typeof list.build !== "string" || !BUILD_NAME.test(list.build))
      throw new Error("files.json names no build");
    build = list.build;
    const name = PREFIX + build;
    if (!(await isWhole(name))) {
      await caches.delete(name); // what an update cut short left
      try {
        const replies = await fetchBuild(list);
        const cache = await caches.open(name);
        await Promise.all(replies.map(([file, reply]) => cache.put(file, reply)));
        await cache.put("files.json", listReply);
      } catch (e) {
        await caches.delete(name); // never half a build
        throw e;
      }
    }
    for (const other of await caches.keys())
      if (other !== name && other.startsWith(PREFIX)) await caches.delete(other);
  } catch (e) {
    if (e instanceof TypeError && e.message.includes("fetch")) throw e; // offline: quiet
    console.error("cupcake-kitchen: build " + build + " not kept offline, the one before " +
                  "stays (" + e.message + ")");
    throw e;
  }
}

// One at a time, also across this worker and a newer one installing beside it.
function keepNewest() {
  const locks = self.navigator.locks;
  return locks ? locks.request("cupcake-kitchen-offline-copy", keepServersBuild)
               : keepServersBuild();
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    // A new text of this worker keeps the copy there is when the server's cannot be had.
    await keepNewest().catch(async (e) => {
      if (!(await currentCache())) throw e;
    });
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("message", (event) => {
  if (event.data === "check") event.waitUntil(keepNewest().catch(() => {}));
});

// A page of a replaced build still loading: it starts again, now on the current build.
// Pictures do not ask for it: a page playing for days may fetch one again, and it plays on.
async function reloadPage(clientId) {
  const client = clientId && await self.clients.get(clientId);
  if (client && client.navigate) await client.navigate(client.url).catch(() => {});
}

async function answer(event, url) {
  const request = event.request;
  const current = await currentCache();
  // What the browser opens is of the current build; the page's own address with its options
  // is the page.
  const asked = request.mode === "navigate" ? null : url.searchParams.get("build");
  const name = asked ? PREFIX + asked : current;
  const key = url.pathname.endsWith("/") || url.pathname.endsWith("/index.html")
    ? new URL("./", self.location).href : request;
  // Only looked up, never opened: opening would make an empty cache of a deleted build.
  const kept = name && await caches.match(key, {cacheName: name, ignoreSearch: true});
  if (kept) return kept;
  if (asked && current && name !== current) {
    if (request.destination !== "image") event.waitUntil(reloadPage(event.clientId));
    return new Response(null, {status: GONE, statusText: "Replaced by a newer build"});
  }
  return fetch(request);
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(answer(event, url));
});
