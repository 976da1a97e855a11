// The browser build's figures for ./dev bench, measured in one run in headless chromium on
// loopback: the folder's size (and gzip-compressed), the start to the splash's first frame,
// main-thread time per frame over a whole autoplayed game, an idle screen, the peak heap.
// CK_WEB_SITE: the folder ./dev web laid out.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import {serve, launch, newPage, waitFor, repoRoot} from "./lib.mjs";

const SITE = path.resolve(process.env.CK_WEB_SITE || path.join(repoRoot(), "build-web", "site"));
const PHONE = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
               isLandscape: true};
const MB = 1024 * 1024;

function files(dir) {
  return fs.readdirSync(dir, {withFileTypes: true}).flatMap((e) =>
    e.isDirectory() ? files(path.join(dir, e.name)) : [path.join(dir, e.name)]);
}
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};
const median = (xs) => quantile(xs, 0.5);
const ms = (x) => x.toFixed(2) + " ms";

// Size: every file as served, and gzip -9 as a server would send it.
let raw = 0, gz = 0;
const programs = [];
for (const f of files(SITE)) {
  const bytes = fs.readFileSync(f);
  const z = zlib.gzipSync(bytes, {level: 9}).length;
  raw += bytes.length;
  gz += z;
  if (f.endsWith(".wasm"))
    programs.push(`${path.basename(f)} ${(bytes.length / MB).toFixed(2)} MB, gzip ${(z / MB).toFixed(2)} MB`);
}
console.log(`web size: folder ${(raw / MB).toFixed(2)} MB, gzip ${(gz / MB).toFixed(2)} MB ` +
            `(goal <= 5 MB; both programs, a browser loads one); ${programs.sort().join("; ")} ` +
            `(goal <= 1.5 MB each)`);

const server = await serve(SITE);
const browser = await launch();

// Start: navigation to the splash's first frame on the canvas, 10 times each.
for (const rate of [1, 4]) {
  const times = [];
  for (let i = 0; i < 10; ++i) {
    const page = await newPage(browser);
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", {rate});
    await page.goto(server.url + "?no-sw");
    await waitFor(page, () => window.ckFirstFrameAt !== undefined, 60000);
    times.push(await page.evaluate(() => window.ckFirstFrameAt));
    await page.close();
  }
  console.log(`web start to the splash's first frame, CPU ${rate}x: median ${ms(median(times))} ` +
              `(of 10; goal ${rate === 1 ? "0.3" : "1.0"} s)`);
}

// Frames: a whole autoplayed game, every frame drawn at the window's size; and an idle screen.
async function wholeGame(label, viewport, options = "") {
  const page = await newPage(browser, viewport);
  await page.goto(server.url + "?autoplay&seed=7&bench&no-sw" + options);
  await waitFor(page, () => window.ckResult, 300000);
  const [steps, presents, , slices] = await page.evaluate(() => Module.ckFrameTimes);
  const heap = await page.evaluate(() => Module.HEAPU8.length);
  const program = await page.evaluate(() => window.ckProgram);
  const over = steps.filter((t) => t > 16);
  console.log(`web frames, ${label}, ${program}: ${steps.length} steps, a step with its drawing p50 ` +
              `${ms(quantile(steps, 0.5))} p99 ${ms(quantile(steps, 0.99))} max ` +
              `${ms(Math.max(...steps))}, ${over.length} over 16 ms; showing a frame p99 ${ms(quantile(presents, 0.99))} ` +
              `(goal p99 <= 8 ms); ${slices.length} pictures decoded ahead in slices after a short ` +
              `step, p50 ${ms(quantile(slices, 0.5))} max ${ms(Math.max(0, ...slices))}; wasm heap at the end (its peak: it never shrinks) ` +
              `${(heap / MB).toFixed(0)} MB (goal <= 128 MB)`);
  await page.close();
}
await wholeGame("1136 x 640", {width: 1136, height: 640});
await wholeGame("phone 844 x 390 at 3x", PHONE);
await wholeGame("phone 844 x 390 at 3x", PHONE, "&no-simd");

// The idle main screen (the snow falling, nothing touched): each animation frame's main-thread
// time, a play run's whole frame (events, the step, its drawing, showing it on the canvas), after
// the first seconds' picture decoding; on the desktop's size and on the phone.
async function idleMainScreen(label, viewport) {
  const page = await newPage(browser, viewport);
  await page.goto(server.url + "?start-scene=Main_Screen&bench&no-sw");
  await waitFor(page, () => window.ckFirstFrameAt !== undefined, 60000);
  await new Promise((r) => setTimeout(r, 3000));
  await page.evaluate(() => { Module.ckFrameTimes[2].length = 0; });
  await new Promise((r) => setTimeout(r, 5000));
  const idle = await page.evaluate(() => Module.ckFrameTimes[2]);
  const program = await page.evaluate(() => window.ckProgram);
  const how = page.lines.find((l) => l.includes("presenting through")) || "?";
  const mean = idle.reduce((a, b) => a + b, 0) / Math.max(1, idle.length);
  console.log(`web idle main screen, ${label}, ${program}: ${idle.length} frames in 5 s, p50 ` +
              `${ms(quantile(idle, 0.5))} p99 ${ms(quantile(idle, 0.99))} mean ${ms(mean)} ` +
              `(goal <= 1 ms; ${how.replace(/^WINDOW: \[info\] /, "")})`);
  await page.close();
}
await idleMainScreen("1136 x 640", {width: 1136, height: 640});
await idleMainScreen("phone 844 x 390 at 3x", PHONE);

await browser.close();
await server.close();
