import fs from "node:fs";
import {serve, launch, newPage, waitFor, waitForFirstFrame, keepWorkerLines} from "/work/wt-swcache/tests/web/lib.mjs";
const SITE = process.env.S;
const browser = await launch();
const server = await serve(SITE);
const page = await newPage(browser);
await page.goto(server.url);
await waitForFirstFrame(page);
await waitFor(page, async () => (await caches.keys()).length === 1 && !!navigator.serviceWorker.controller, 20000);
await new Promise(r => setTimeout(r, 500));
console.log(page.lines.filter(l => /UPDATE/.test(l)).join(" | "));
server.requests.length = 0;
server.use(SITE, {"/sw.js": Buffer.from("//x\n" + fs.readFileSync("/tmp/dbgsite/sw.js", "utf8"))});
await page.goto(server.url + "?trace&no-sw");
await waitForFirstFrame(page);
console.log(await page.evaluate(async () => { const r = await navigator.serviceWorker.getRegistration(); return JSON.stringify({a: r.active && r.active.state, i: r.installing && r.installing.state, w: r.waiting && r.waiting.state}); }));
for (const what of ["update"]) {
  const t = Date.now();
  const r = await page.evaluate(async (what) => {
    const timeout = new Promise((r) => setTimeout(() => r("timeout"), 90000));
    const p = what === "getRegistration" ? navigator.serviceWorker.getRegistration().then((r) => "reg " + !!r)
      : what === "register" ? navigator.serviceWorker.register("sw.js", {updateViaCache: "none"}).then(() => "registered")
      : what === "fetch" ? fetch("/nothing-" + Date.now()).then((r) => "fetched " + r.status)
      : navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => "updated");
    return Promise.race([p.catch((e) => String(e)), timeout]);
  }, what);
  console.log(what, r, Date.now() - t, server.requests.join(" "));
}
await browser.close(); await server.close();
