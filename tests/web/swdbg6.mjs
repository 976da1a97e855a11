import fs from "node:fs";
import {serve, launch, newPage, waitFor, waitForFirstFrame} from "/work/wt-swcache/tests/web/lib.mjs";
const SITE = process.env.S;
const browser = await launch();
const server = await serve(SITE);
const page = await newPage(browser);
await page.goto(server.url + (process.env.P || ""));
await waitFor(page, async () => !!navigator.serviceWorker.controller && (await caches.keys()).length == 1, 20000);
if (process.env.P2) await page.goto(server.url + process.env.P2);
await new Promise(r => setTimeout(r, 1000));
server.use(SITE, {"/sw.js": Buffer.from("//x\n" + fs.readFileSync(SITE + "/sw.js", "utf8"))});
const t0 = Date.now();
for (let i = 0; i < 2; ++i) {
  const r = await page.evaluate(async () => {
    const timeout = new Promise((r) => setTimeout(() => r("timeout"), 4000));
    return Promise.race([navigator.serviceWorker.register("sw.js?n=" + Math.random()).then(() => "updated", (e) => String(e)), timeout]);
  });
  console.log(r, Date.now() - t0, server.requests.slice(-3).join(" "));
}
await browser.close(); await server.close();
