// What every browser test shares: a static server for the web folder on 127.0.0.1, and
// Debian's chromium, headless, driven over the DevTools protocol.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {execFileSync} from "node:child_process";
import puppeteer from "puppeteer-core";

const TYPES = {
  ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".json": "application/json", ".png": "image/png",
  ".svg": "image/svg+xml", ".mp3": "audio/mpeg", ".plist": "application/xml",
  ".webmanifest": "application/manifest+json",
};

/// Serves `root` on 127.0.0.1 (a free port). `overrides` maps a path ("/x.wasm") to a status
/// (404) or to bytes to send instead of the file, so a test can break one file. `use(root,
/// overrides)` serves another folder at the same address (a new build of the site); `down`
/// set, every connection is cut (no network); `requests` lists the paths asked for.
export async function serve(root, overrides = {}) {
  const site = {down: false, requests: []};
  site.use = (newRoot, newOverrides = {}) => {
    root = path.resolve(newRoot);
    overrides = newOverrides;
  };
  site.use(root, overrides);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    site.requests.push(url.pathname);
    if (site.down) {
      req.socket.destroy();
      return;
    }
    let file = decodeURIComponent(url.pathname);
    if (file.endsWith("/")) file += "index.html";
    const override = overrides[file];
    if (typeof override === "number") {
      res.writeHead(override);
      res.end();
      return;
    }
    const type = TYPES[path.extname(file)] || "application/octet-stream";
    if (override !== undefined) {
      res.writeHead(200, {"Content-Type": type, "Cache-Control": "no-cache"});
      res.end(override);
      return;
    }
    const full = path.join(root, path.normalize(file));
    if (!full.startsWith(root) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {"Content-Type": type, "Cache-Control": "no-cache"});
    fs.createReadStream(full).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const {port} = server.address();
  // A browser keeps its connections open: they end with the server.
  const close = () => new Promise((r) => { server.close(r); server.closeAllConnections(); });
  return Object.assign(site, {server, url: `http://127.0.0.1:${port}/`, close});
}

/// chromium: CK_CHROMIUM, else the first of chromium / chromium-browser on the PATH.
export function chromiumPath() {
  if (process.env.CK_CHROMIUM) return process.env.CK_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error("no chromium on the PATH (set CK_CHROMIUM)");
}

/// A fresh headless chromium with its own profile folder that reaches only loopback.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ck-chromium-"));
  const args = [
    "--headless", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-gpu",
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
    `--user-data-dir=${profile}`, "--autoplay-policy=user-gesture-required",
    "--enable-unsafe-swiftshader",
  ];
  // The sandbox cannot run as root; only then is it turned off.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), args, headless: true, defaultViewport: null,
    ignoreDefaultArgs: true, protocolTimeout: 240000,
  });
  browser.profile = profile;
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

/// A page whose console lines are kept in `page.lines`.
export async function newPage(browser, viewport = {width: 1136, height: 640}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.lines = [];
  page.on("console", (m) => page.lines.push(m.text()));
  page.on("pageerror", (e) => page.lines.push("pageerror: " + e.message));
  return page;
}

/// The service workers' console lines, into `lines` (a worker has no page to keep them).
export function keepWorkerLines(browser, lines) {
  browser.on("targetcreated", async (target) => {
    if (target.type() !== "service_worker") return;
    const worker = await target.worker().catch(() => null);
    // The protocol's own event: puppeteer passes on no console lines of service workers.
    if (worker) worker.client.on("Runtime.consoleAPICalled", (e) =>
      lines.push("worker: " + e.args.map((a) => a.value ?? a.description ?? "").join(" ")));
  });
}

export async function waitFor(page, fn, timeout = 60000, ...args) {
  await page.waitForFunction(fn, {timeout, polling: 100}, ...args);
}

/// Waits until the game's first frame is on the canvas (its log line).
export async function waitForFirstFrame(page, timeout = 60000) {
  await waitFor(page, () => (window.ckLog || []).some((l) => l.includes("first frame presented")),
                timeout);
}

export function repoRoot() {
  return path.resolve(path.dirname(new URL(import.meta.url).pathname), "..", "..");
}
