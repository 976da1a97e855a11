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

// A trace event in a few words: "scene level_1", "sound title.mp3", "setting isMusicOn".
function eventWords(e) {
  const what = {scene: e.name, sound: e.file, music: e.file, setting: e.key, ad: e.call,
                host: e.method, audio: e.call, log: e.tag}[e.ev];
  return what === undefined ? e.ev : `${e.ev} ${what}`;
}

// What the game was doing in each step over 16 ms: its number, scene and clock, the trace
// events of that step (counted), else the last one before it.
function longStepLines(longs, trace) {
  const STEP = 1 / 60, EPS = 1e-6;
  const events = trace.map((l) => JSON.parse(l))
    .filter((e) => !(e.ev === "log" && e.tag === "WEB")); // the long step's own line
  return longs.map((l) => {
    const during = events.filter((e) => e.t > l.t - STEP + EPS && e.t <= l.t + EPS);
    let around;
    if (during.length) {
      const counts = new Map();
      for (const e of during) counts.set(eventWords(e), (counts.get(eventWords(e)) || 0) + 1);
      around = [...counts].map(([w, n]) => (n > 1 ? `${w} x${n}` : w)).join(", ");
    } else {
      const before = events.filter((e) => e.t <= l.t).pop();
      around = before ? `after ${eventWords(before)} at ${before.t.toFixed(2)} s` : "no event yet";
    }
    return `step ${l.step} ${ms(l.ms)} in ${l.scene} at ${l.t.toFixed(2)} s (${around})`;
  });
}

// Frames: a whole autoplayed game, every frame drawn at the window's size; and an idle screen.
// Traced, so each long step can be told by what the game did in it.
async function wholeGame(label, viewport, options = "") {
  const page = await newPage(browser, viewport);
  await page.goto(server.url + "?autoplay&seed=7&bench&no-sw&trace" + options);
  await waitFor(page, () => window.ckResult, 300000);
  const [steps, presents, , slices, jobs = [], frames = []] =
    await page.evaluate(() => Module.ckFrameTimes);
  const longs = await page.evaluate(() => Module.ckLongSteps || []);
  const longFrames = await page.evaluate(() => Module.ckLongFrames || []);
  const trace = await page.evaluate(() => window.ckTrace());
  const heap = await page.evaluate(() => Module.HEAPU8.length);
  const program = await page.evaluate(() => window.ckProgram);
  const over = steps.filter((t) => t > 16);
  console.log(`web frames, ${label}, ${program}: ${steps.length} steps, a step with its drawing p50 ` +
              `${ms(quantile(steps, 0.5))} p99 ${ms(quantile(steps, 0.99))} max ` +
              `${ms(Math.max(...steps))}, ${over.length} over 16 ms; showing a frame p99 ${ms(quantile(presents, 0.99))} ` +
              `(goal p99 <= 8 ms); ${slices.length} pictures decoded ahead in slices after a short ` +
              `step, p50 ${ms(quantile(slices, 0.5))} max ${ms(Math.max(0, ...slices))}; wasm heap at the end (its peak: it never shrinks) ` +
              `${(heap / MB).toFixed(0)} MB (goal <= 128 MB)`);
  console.log(`web long steps, ${label}, ${program}: ${longs.length} over 16 ms` +
              (longs.length ? ": " + longStepLines(longs, trace).join("; ") : "") +
              `; the desktop's thread jobs (PNG and settings files, the compositor's bands) in ` +
              `${jobs.length} frame slices, max ${ms(Math.max(0, ...jobs))}; whole animation frames ` +
              `(steps, slices, showing) max ${ms(Math.max(0, ...frames))}, ` +
              `${frames.filter((t) => t > 16).length} over 16 ms` +
              longFrames.map((f) => `; ${ms(f.ms)} in ${f.scene} at ${f.t.toFixed(2)} s: ${f.steps} ` +
                             `steps ${ms(f.stepsMs)} (longest ${ms(f.longest)}), drawing ` +
                             `${ms(f.drawing)}, files ${ms(f.jobs)}, pictures ${ms(f.preload)}, ` +
                             `showing ${ms(f.present)}`).join(""));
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
