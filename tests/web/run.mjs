// The browser build played in Debian's headless chromium: ./dev test --web.
// CK_WEB_SITE: the folder ./dev web laid out; CK_NATIVE_GAME: the native executable the
// seeded game is compared with; CK_WEB_TESTS: a comma-separated list of tests to run (all).
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import crypto from "node:crypto";
import {execFileSync} from "node:child_process";
import {serve, launch, newPage, waitFor, waitForFirstFrame, keepWorkerLines, repoRoot} from "./lib.mjs";
import {normalise, firstDifference, decodePng, maxChannelDifference} from "./trace.mjs";

const root = repoRoot();
const SITE = path.resolve(process.env.CK_WEB_SITE || path.join(root, "build-web", "site"));
const NATIVE = process.env.CK_NATIVE_GAME || path.join(root, "build", "cupcake-kitchen");
const DESIGN = {width: 1136, height: 640};
// The compositor tests' tolerance, for pictures pixman's plain C draws a shade apart.
const CHANNEL_TOLERANCE = 2;
const PHONE = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
               isLandscape: true};
const GAME_TIMEOUT = 240000;

function check(ok, what) {
  if (!ok) throw new Error(what);
}

// The runners' own lines (the window's first frame, the page's end) are not the game's:
// the native headless run has no window.
function gameTrace(lines) {
  return normalise(lines).filter((l) => !/"tag":"(WINDOW|WEB)"/.test(l));
}

/// A design point (y up, 1136 × 640, stretched to the window as the desktop does) in CSS px.
function designToPage(viewport, x, y) {
  return {x: (x / DESIGN.width) * viewport.width, y: (1 - y / DESIGN.height) * viewport.height};
}

async function traceOf(page) {
  return page.evaluate(() => window.ckTrace());
}

async function waitForTrace(page, pattern, timeout = 15000, from = 0) {
  const start = Date.now();
  for (;;) {
    const lines = await traceOf(page);
    for (let i = from; i < lines.length; ++i) if (pattern.test(lines[i])) return lines[i];
    if (Date.now() - start > timeout) throw new Error("no trace line matching " + pattern);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function playedToTheEnd(page) {
  await waitFor(page, () => window.ckResult, GAME_TIMEOUT);
  return page.evaluate(() => window.ckResult.exitCode);
}

/// One autoplayed game (or a few) natively and in the browser: the traces and screenshots.
/// `simd`: the program the page picks where the browser has SIMD, else the plain one (no-simd).
async function sameGame(ctx, {seed, games, simd}) {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "ck-native-"));
    try {
      execFileSync(NATIVE, ["--headless", "--autoplay", "--seed", String(seed), "--games",
                            String(games), "--trace", path.join(tmp, "trace.jsonl"),
                            "--shots-dir", path.join(tmp, "shots"), "--data-dir", path.join(tmp, "data")],
                   {env: {...process.env, TMPDIR: "/tmp"}, stdio: "ignore"});
      const native = gameTrace(fs.readFileSync(path.join(tmp, "trace.jsonl"), "utf8")
                                 .split(path.join(tmp, "data")).join("DATA")
                                 .split("\n").filter((l) => l));
      const page = await newPage(ctx.browser);
      await page.goto(ctx.url + `?autoplay&seed=${seed}&games=${games}&trace&shots&no-sw` +
                      "&data-dir=/run-data" + (simd ? "" : "&no-simd"));
      check(await playedToTheEnd(page) === 0, "the game in the browser did not end well");
      const program = await page.evaluate(() => window.ckProgram);
      const sampler = (await page.evaluate(() => window.ckLog)).find((l) => l.includes("row sampler:"));
      check(program === (simd ? "cupcake-kitchen-simd" : "cupcake-kitchen") &&
            sampler && sampler.includes(simd ? "SSE2" : "plain C"),
            `not the ${simd ? "SIMD" : "plain"} program: ${program}, ${sampler}`);
      const web = gameTrace((await traceOf(page)).map((l) => l.split("/run-data").join("DATA")));
      // The cake photo, by its pixels (how hard it is compressed is a speed choice).
      const photo = await page.evaluate(() => window.ckReadFile("/run-data/Cake_Decoration_Photo.png"));
      check(photo, "the browser's game made no photo");
      check(maxChannelDifference(decodePng(fs.readFileSync(path.join(tmp, "data",
              "Cake_Decoration_Photo.png"))), decodePng(Buffer.from(photo))) === 0,
            "the cake photos differ");
      const at = firstDifference(native, web);
      check(at < 0, `traces differ at line ${at + 1}:\n  native: ${native[at]}\n  web:    ${web[at]}`);
      const shots = await page.evaluate(() => window.ckShots());
      const names = fs.readdirSync(path.join(tmp, "shots")).filter((n) => n.endsWith(".png")).sort();
      check(names.length > 0 && names.join() === Object.keys(shots).sort().join(),
            "not the same screenshots: " + names.join() + " / " + Object.keys(shots).join());
      let identical = 0;
      for (const name of names) {
        const a = fs.readFileSync(path.join(tmp, "shots", name)), b = Buffer.from(shots[name]);
        if (a.equals(b)) { ++identical; continue; }
        const diff = maxChannelDifference(decodePng(a), decodePng(b));
        check(diff <= CHANNEL_TOLERANCE, `${name}: a channel differs by ${diff}`);
      }
      ctx.note(`${program}, seed ${seed}, ${games} game(s): ${native.length} trace events identical; ` +
               `${identical}/${names.length} screenshots byte for byte (the rest within ` +
               `${CHANNEL_TOLERANCE} a channel); the photo's pixels identical`);
      await page.close();
    } finally {
      fs.rmSync(tmp, {recursive: true, force: true});
    }
}

async function tapAt(page, x, y) {
  const p = designToPage(DESIGN, x, y);
  await page.mouse.click(p.x, p.y);
}

// The gate's keypad: 1 to 5 and the erase key on the upper row, 6 to 9, 0 and the tick below.
const GATE_TICK = [818, 165];
function gateKeyAt(digit) {
  const i = digit >= 1 && digit <= 5 ? digit - 1 : digit === 0 ? 10 : digit;
  return [318 + 100 * (i % 6), i < 6 ? 270 : 165];
}

async function typeOnGate(page, answer) {
  // Its keys take no touch in a question's first 0.4 s.
  await new Promise((r) => setTimeout(r, 600));
  for (const digit of String(answer)) await tapAt(page, ...gateKeyAt(Number(digit)));
  await tapAt(page, ...GATE_TICK);
}

/// Taps `opener` (what asks for the gate), then answers the gate wrong and, once it asks again,
/// right: `done()` (in the page: what left the game so far) must stay 0 until the right answer,
/// then become 1. Returns the gate's opening event.
async function gateHoldsBack(page, guards, opener, done) {
  const count = () => page.evaluate(done);
  let from = (await traceOf(page)).length;
  await opener();
  const openPattern = new RegExp(`"ev":"gate".*"guards":"${guards}".*"state":"open"`);
  let open = JSON.parse(await waitForTrace(page, openPattern, 5000, from));
  check(open.factors.length === 2, "the gate asked no multiplication: " + JSON.stringify(open));
  await new Promise((r) => setTimeout(r, 300));
  check((await count()) === 0, `${guards}: something left the game before the gate`);
  from = (await traceOf(page)).length;
  await typeOnGate(page, open.factors[0] * open.factors[1] + 1);
  await waitForTrace(page, /"ev":"gate".*"result":"wrong"/, 5000, from);
  await waitForTrace(page, /"ev":"gate".*"state":"rest"/, 5000, from);
  check((await count()) === 0, `${guards}: a wrong answer let it through`);
  // A wrong answer rests the gate for 10 s, then it asks again.
  open = JSON.parse(await waitForTrace(page, openPattern, 20000, from));
  check((await count()) === 0, `${guards}: the resting gate let it through`);
  await typeOnGate(page, open.factors[0] * open.factors[1]);
  await waitFor(page, `(${done})() === 1`, 10000);
  return open;
}

/// Level 1 asks for an interstitial 0.7 s after it starts; the third slot past the 30 s
/// interval is the review prompt's: the level entered three times, 31 s apart. Then three
/// stars, which bring the contact button where the rate button would be.
async function reachReviewPrompt(page) {
  for (let round = 0;; ++round) {
    check(round < 3, "the review prompt never came:\n" + (await traceOf(page)).filter((l) => /"ev":"(ad|scene)"|interstitial|review/i.test(l)).join("\n"));
    const from = (await traceOf(page)).length;
    try {
      await waitForTrace(page, /"call":"review","ev":"ad"/, 32000, Math.max(0, from - 50));
      break;
    } catch (e) { /* not its turn yet: back to the main screen, and play again */ }
    await page.keyboard.press("Escape");
    await waitForTrace(page, /"ev":"scene","name":"Main_Screen"/, 10000, from);
    // The play button, once the main screen has faded in and its title has come.
    for (let tries = 0;; ++tries) {
      check(tries < 5, "the play button never started Level 1");
      await new Promise((r) => setTimeout(r, 1500));
      const again = (await traceOf(page)).length;
      await tapAt(page, 562, 107);
      try {
        await waitForTrace(page, /"ev":"scene","name":"level_1"/, 2000, again);
        break;
      } catch (e) { /* not ready yet */ }
    }
  }
  await new Promise((r) => setTimeout(r, 1500));
  await tapAt(page, 569, 341);
  await new Promise((r) => setTimeout(r, 500));
}


/// Another build of the site, laid out again from this tree with the programs of SITE: its own
/// version, and one asset more, so its pack differs as well as its page and list.
function layOutBuild(version, dir) {
  const src = path.join(dir, "src"), site = path.join(dir, "site");
  fs.mkdirSync(src, {recursive: true});
  for (const part of ["web", "packaging"]) fs.symlinkSync(path.join(root, part), path.join(src, part));
  execFileSync("cp", ["-rs", path.join(root, "assets"), path.join(src, "assets")]);
  fs.writeFileSync(path.join(src, "assets", "zz-build.txt"), version + "\n");
  execFileSync("bash", [path.join(root, "web", "layout-site.sh"), src, SITE, site, version]);
  return site;
}

function buildOf(site) {
  return JSON.parse(fs.readFileSync(path.join(site, "files.json"), "utf8")).build;
}

/// What the offline copy of `site` must hold: each file's SHA-256, by the path it is kept under.
function digestsOf(site) {
  const sha = (name) => crypto.createHash("sha256").update(fs.readFileSync(path.join(site, name)))
    .digest("hex");
  const list = JSON.parse(fs.readFileSync(path.join(site, "files.json"), "utf8"));
  const out = {"": sha("index.html"), "files.json": sha("files.json")};
  for (const name of list.files) out[name] = sha(name);
  return out;
}

/// The browser's caches of the origin: their names, and each file's SHA-256 in the first.
async function cachedDigests(page) {
  return page.evaluate(async () => {
    const names = await caches.keys();
    const files = {};
    if (names.length === 0) return {names, files};
    const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, "0")).join("");
    const cache = await caches.open(names[0]);
    for (const request of await cache.keys()) {
      const bytes = await (await cache.match(request)).arrayBuffer();
      files[new URL(request.url).pathname.slice(1)] = hex(await crypto.subtle.digest("SHA-256", bytes));
    }
    return {names, files};
  });
}

/// Waits until the only cache is `build`'s and its worker is in charge with none other coming.
async function waitForOfflineCopy(page, build, timeout = 20000) {
  await waitFor(page, async (name) => {
    const names = await caches.keys();
    const registration = await navigator.serviceWorker.getRegistration();
    return names.length === 1 && names[0] === name && registration && registration.active &&
      registration.active.state === "activated" && !registration.installing &&
      !registration.waiting && navigator.serviceWorker.controller !== null;
  }, timeout, "cupcake-kitchen-" + build);
}

/// The whole offline copy, byte for byte, is `site`'s and nothing else.
async function checkOfflineCopyIs(page, site) {
  const {names, files} = await cachedDigests(page);
  const expected = digestsOf(site);
  check(names.length === 1 && names[0] === "cupcake-kitchen-" + buildOf(site),
        "not the one cache of " + buildOf(site) + ": " + names.join(", "));
  const wrong = [...new Set([...Object.keys(files), ...Object.keys(expected)])]
    .filter((name) => files[name] !== expected[name]);
  check(wrong.length === 0, "the offline copy differs from its build in: " + wrong.join(", "));
  return Object.keys(files).length;
}

/// With the network off and the server unreachable, a reload starts `build` and plays into
/// Level 1, asking the server for none of its files.
async function playsOffline(page, server, build) {
  const asked = server.requests.length;
  server.down = true;
  await page.setOfflineMode(true);
  try {
    await page.goto(server.url + "?autoplay&seed=7&trace");
    await waitForTrace(page, /"ev":"scene","name":"level_1"/, 30000);
    const started = await page.evaluate(() => window.ckBuild);
    check(started === build, `offline, build ${started} started, not ${build}`);
    // Only the worker's look for a newer build may try the server.
    const tried = server.requests.slice(asked).filter((p) => p !== "/files.json");
    check(tried.length === 0, "offline, the page still asked the server for " + tried.join(", "));
    const missing = page.lines.filter((l) => /could not be loaded|cannot be read|no offline copy/.test(l));
    check(missing.length === 0, "offline, files were missing:\n" + missing.join("\n"));
  } finally {
    await page.setOfflineMode(false);
    server.down = false;
  }
}

const tests = {
  // Seeded games: the same trace as the native headless build, the same screenshots.
  async "seeded autoplay matches the native build"(ctx) {
    for (const run of [{seed: 7, games: 1, simd: true}, {seed: 3, games: 2, simd: true},
                       {seed: 7, games: 1, simd: false}])
      await sameGame(ctx, run);
  },


  // What the canvas shows is the frame the game drew, pixel for pixel, after many frames of
  // changed rectangles (WebGL 2 reads each where it lies, WebGL 1 uploads the rows around it).
  async "the canvas shows the drawn frame pixel for pixel"(ctx) {
    const cases = [
      {name: "WebGL 2", version: 2},
      {name: "WebGL 1", version: 1, before: () => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === "webgl2" ? null : getContext.call(this, type, ...rest);
        };
      }},
    ];
    const seen = [];
    for (const c of cases) {
      const page = await newPage(ctx.browser);
      if (c.before) await page.evaluateOnNewDocument(c.before);
      await page.goto(ctx.url + "?start-scene=Main_Screen&no-sw");
      await waitForFirstFrame(page);
      check(page.lines.some((l) => l.includes(`presenting through WebGL ${c.version} on the canvas`)),
            `${c.name}: not presented through it:\n` + page.lines.join("\n"));
      // The snow falls for a while: many frames of small changed rectangles.
      await new Promise((r) => setTimeout(r, 1500));
      await page.evaluate(() => { Module.ckCanvasCheck = true; });
      await waitFor(page, () => typeof Module.ckCanvasCheck === "object", 10000);
      const wrong = await page.evaluate(() => {
        const {canvasW, canvasH, shown, frameW, frameH, frame} = Module.ckCanvasCheck;
        if (canvasW !== frameW || canvasH !== frameH) return `canvas ${canvasW} x ${canvasH}, frame ${frameW} x ${frameH}`;
        let count = 0, first = "";
        for (let y = 0; y < frameH; ++y)
          for (let x = 0; x < frameW; ++x) {
            // The canvas is read bottom row first, as RGBA; the frame is B, G, R, A.
            const s = ((frameH - 1 - y) * frameW + x) * 4, f = (y * frameW + x) * 4;
            if (shown[s] !== frame[f + 2] || shown[s + 1] !== frame[f + 1] || shown[s + 2] !== frame[f]) {
              if (!count++) first = `(${x}, ${y}) shows ${shown.slice(s, s + 3)}, drawn ${[frame[f + 2], frame[f + 1], frame[f]]}`;
            }
          }
        return count ? `${count} pixels differ, the first at ${first}` : "";
      });
      check(!wrong, `${c.name}: ${wrong}`);
      seen.push(c.name);
      await page.close();
    }
    ctx.note(`${seen.join(", ")}: every pixel of a ${DESIGN.width} x ${DESIGN.height} canvas is the frame's`);
  },

  // A phone's canvas is larger than the largest frame: the frame stretched over it looks as
  // SDL's renderer shows it (--present accelerated), to the byte, at the end of the same game.
  async "a stretched frame looks as SDL's renderer shows it"(ctx) {
    // What each draw left on the canvas, read at once (the browser may clear it once shown).
    const grabDraws = () => {
      for (const C of [WebGLRenderingContext, WebGL2RenderingContext]) {
        const drawArrays = C.prototype.drawArrays;
        C.prototype.drawArrays = function (...args) {
          drawArrays.apply(this, args);
          const w = this.drawingBufferWidth, h = this.drawingBufferHeight;
          const pixels = new Uint8Array(w * h * 4);
          this.readPixels(0, 0, w, h, this.RGBA, this.UNSIGNED_BYTE, pixels);
          window.ckLastDraw = {w, h, pixels};
        };
      }
    };
    const shown = [];
    for (const options of ["", "&present=accelerated"]) {
      const page = await newPage(ctx.browser, PHONE);
      await page.evaluateOnNewDocument(grabDraws);
      await page.goto(ctx.url + "?autoplay&seed=7&quit-after=3&draw&no-sw" + options);
      check(await playedToTheEnd(page) === 0, "the game did not end well");
      const how = page.lines.find((l) => l.includes("presenting through"));
      check(options ? /SDL's accelerated renderer/.test(how) : /WebGL \d on the canvas/.test(how),
            "not the path asked for: " + how);
      shown.push(await page.evaluate(() => {
        const {w, h, pixels} = window.ckLastDraw;
        let hash = 0, lit = 0;
        for (let i = 0; i < pixels.length; i += 4) {
          hash = (Math.imul(hash, 31) + pixels[i] + 7 * pixels[i + 1] + 13 * pixels[i + 2]) | 0;
          if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 0) ++lit;
        }
        return {w, h, hash, lit};
      }));
      await page.close();
    }
    const [ours, sdl] = shown;
    check(ours.w === PHONE.width * 3 && ours.w === sdl.w && ours.h === sdl.h,
          `canvases of ${ours.w} x ${ours.h} and ${sdl.w} x ${sdl.h}`);
    check(ours.lit > ours.w * ours.h / 2, "the canvas is mostly black");
    check(ours.hash === sdl.hash, "the stretched frame differs from SDL's renderer's");
    ctx.note(`${ours.w} x ${ours.h} canvases identical (${ours.lit} pixels lit)`);
  },

  // A phone in landscape: Level 1 played with real touches, two fingers at once among them.
  async "a phone plays Level 1 by touch"(ctx) {
    const page = await newPage(ctx.browser, PHONE);
    await page.goto(ctx.url + "?start-scene=level_1&trace&no-sw");
    await waitForFirstFrame(page);
    const canvas = await page.evaluate(() => [canvas.width, canvas.height]);
    check(canvas[0] === PHONE.width * 3 && canvas[1] === PHONE.height * 3,
          "the canvas does not follow the pixel ratio: " + canvas);
    const cdp = await page.createCDPSession();
    const touch = (type, points) =>
      cdp.send("Input.dispatchTouchEvent", {type, touchPoints: points.map((p, i) =>
        ({x: p.x, y: p.y, id: p.id ?? i, radiusX: 8, radiusY: 8, force: 1}))});
    const at = (x, y, id = 0) => ({...designToPage(PHONE, x, y), id});
    const bowl = [545, 300];
    // Where each item rests (the level's own home points), in the order the hand shows them.
    const items = [[804, 265], [250, 310], [127, 206], [728, 200]];
    let seen = 0;
    const TWO_FINGERS = Number(process.env.CK_TWO ?? 1);
    for (const [n, item] of items.entries()) {
      for (let attempt = 0;; ++attempt) {
        check(attempt < 8, `item ${n + 1} never landed in the bowl:\n` +
              (await traceOf(page)).filter((l) => !/"ev":"log"/.test(l)).slice(-12).join("\n"));
        const from = (await traceOf(page)).length;
        if (n === TWO_FINGERS) {
          // A second finger rests on the table while the first one drags.
          await touch("touchStart", [at(item[0], item[1], 0), at(1000, 500, 1)]);
        } else {
          await touch("touchStart", [at(item[0], item[1])]);
        }
        for (let s = 1; s <= 12; ++s) {
          const x = item[0] + ((bowl[0] - item[0]) * s) / 12, y = item[1] + ((bowl[1] - item[1]) * s) / 12;
          await touch("touchMove", n === TWO_FINGERS ? [at(x, y, 0), at(1000, 500, 1)] : [at(x, y)]);
          await new Promise((r) => setTimeout(r, 30));
        }
        await touch("touchEnd", []);
        try {
          // The spoon lies down in the bowl without a sound; what is poured ends in a burst.
          await waitForTrace(page, n === 0 ? /"file":"pimple pik\.mp3"/ : /"file":"particle1\.mp3"/,
                             6000, from);
          if (n === 0) await new Promise((r) => setTimeout(r, 1500));
          ++seen;
          break;
        } catch (e) { /* not yet its turn: the hand shows it first */ }
      }
    }
    // Stirring: the spoon from side to side in the bowl until the cheer (the last item is
    // still being poured at first).
    const from = (await traceOf(page)).length;
    let cheered = false;
    for (let round = 0; round < 6 && !cheered; ++round) {
      await new Promise((r) => setTimeout(r, 1500));
      await touch("touchStart", [at(508, 265)]);
      for (let i = 0; i < 120 && !cheered; ++i) {
        const x = 530 + 40 * Math.cos(i / 2), y = 265 + 20 * Math.sin(i / 2);
        await touch("touchMove", [at(x, y)]);
        await new Promise((r) => setTimeout(r, 20));
        if (i % 20 === 19) cheered = (await traceOf(page)).slice(from).some((l) => /cheer\.mp3/.test(l));
      }
      await touch("touchEnd", []);
    }
    check(cheered, "the stirring never finished");
    const view = await page.evaluate(() => ({x: scrollX, y: scrollY, scale: visualViewport.scale,
      top: document.scrollingElement.scrollTop}));
    check(view.x === 0 && view.y === 0 && view.scale === 1 && view.top === 0,
          "the page scrolled or zoomed: " + JSON.stringify(view));
    ctx.note(`${seen} items in the bowl, stirred to the cheer; canvas ${canvas.join(" x ")}`);
    await page.close();
  },

  // Audio starts with the first tap; a hidden page pauses the game and its sound.
  async "sound starts on the first tap and follows the page's visibility"(ctx) {
    const page = await newPage(ctx.browser);
    await page.evaluateOnNewDocument(() => {
      // Hiding a headless page: the document says so and the browser's event follows.
      window.ckSetHidden = (hidden) => {
        Object.defineProperty(document, "hidden", {configurable: true, get: () => hidden});
        Object.defineProperty(document, "visibilityState", {configurable: true,
          get: () => hidden ? "hidden" : "visible"});
        document.dispatchEvent(new Event("visibilitychange"));
      };
    });
    await page.goto(ctx.url + "?trace&no-sw");
    await waitForFirstFrame(page);
    await waitFor(page, () => window.Module.SDL2 && window.Module.SDL2.audioContext);
    const before = await page.evaluate(() => Module.SDL2.audioContext.state);
    await page.mouse.click(20, 20);
    await waitFor(page, () => Module.SDL2.audioContext.state === "running", 10000);
    await waitForTrace(page, /"ev":"music"/, 20000);
    const t0 = await page.evaluate(() => Module.SDL2.audioContext.currentTime);
    await new Promise((r) => setTimeout(r, 500));
    const t1 = await page.evaluate(() => Module.SDL2.audioContext.currentTime);
    check(t1 > t0, "the audio clock does not run");
    let from = (await traceOf(page)).length;
    await page.evaluate(() => window.ckSetHidden(true));
    await waitForTrace(page, /"call":"pauseBackgroundMusic"/, 5000, from);
    await waitFor(page, () => Module.SDL2.audioContext.state === "suspended", 5000);
    from = (await traceOf(page)).length;
    await page.evaluate(() => window.ckSetHidden(false));
    await waitForTrace(page, /"call":"resumeBackgroundMusic"/, 5000, from);
    await waitFor(page, () => Module.SDL2.audioContext.state === "running", 5000);
    ctx.note(`audio ${before} before the tap, running after; hidden paused, shown resumed`);
    await page.close();
  },

  // The data folder lives in IndexedDB: the settings and the photo come back after a reload.
  async "settings and the photo survive a reload"(ctx) {
    const page = await newPage(ctx.browser);
    await page.goto(ctx.url + "?autoplay&seed=7&data-dir=/data&no-sw");
    check(await playedToTheEnd(page) === 0, "the game did not end well");
    const photo = await page.evaluate(() => window.ckReadFile("/data/Cake_Decoration_Photo.png"));
    check(photo && photo.length > 0, "the game made no photo");
    // The page writes the folder back at the end: wait for IndexedDB to have it.
    await new Promise((r) => setTimeout(r, 1500));
    await page.goto(ctx.url + "?trace&no-sw");
    await waitForFirstFrame(page);
    const lines = await traceOf(page);
    check(lines.some((l) => /\[\/data\/settings\.json\] loaded \d+ settings/.test(l)),
          "the stored settings were not read back");
    const again = await page.evaluate(() => window.ckReadFile("/data/Cake_Decoration_Photo.png"));
    check(again && Buffer.from(again).equals(Buffer.from(photo)), "the photo did not survive");
    ctx.note(`photo of ${photo.length} bytes and the settings back after the reload`);
    await page.close();
  },

  // A damaged stored settings file: the defaults, one console line, the game plays.
  async "a damaged stored settings file gives the defaults and one line"(ctx) {
    const page = await newPage(ctx.browser);
    await page.goto(ctx.url + "?no-sw");
    await waitForFirstFrame(page);
    await new Promise((r) => setTimeout(r, 1500));
    // Straight into the store the page keeps the folder in (Emscripten's IDBFS layout).
    await page.goto(ctx.url + "files.json");
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open("/data");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction(["FILE_DATA"], "readwrite");
        tx.objectStore("FILE_DATA").put({timestamp: new Date(), mode: 33206,
          contents: new TextEncoder().encode("{\"isMusicOn\": tru")}, "/data/settings.json");
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      };
    }));
    const fresh = await newPage(ctx.browser);
    await fresh.goto(ctx.url + "?no-sw");
    await waitForFirstFrame(fresh);
    await new Promise((r) => setTimeout(r, 500));
    const bad = fresh.lines.filter((l) => /settings/.test(l) && /unreadable/.test(l));
    check(bad.length === 1, "expected one line about the settings, got:\n" + bad.join("\n"));
    ctx.note(bad[0]);
    await page.close();
    await fresh.close();
  },

  // After one visit the service worker has every file: offline, a reload plays a game.
  async "after one visit it plays offline"(ctx) {
    const page = await newPage(ctx.browser);
    await page.goto(ctx.url);
    await waitForFirstFrame(page);
    await waitFor(page, async () => {
      const keys = await caches.keys();
      const name = "cupcake-kitchen-" + window.ckBuild;
      if (!keys.includes(name)) return false;
      const cache = await caches.open(name);
      const list = await (await fetch("files.json")).json();
      return (await cache.keys()).length >= list.files.length;
    }, 60000);
    await page.setOfflineMode(true);
    await page.goto(ctx.url + "?autoplay&seed=7");
    check(await playedToTheEnd(page) === 0, "the offline game did not end well");
    await page.setOfflineMode(false);
    ctx.note("a whole autoplayed game with the network off");
    await page.close();
  },

  // A new build replaces the offline copy whole, a page gets only its own build's files, and
  // a build that cannot be fetched whole leaves the one before whole and in use.
  async "a new build replaces the offline copy whole"(ctx) {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "ck-builds-"));
    const server = await serve(SITE);
    const workerLines = [];
    keepWorkerLines(ctx.browser, workerLines);
    let step = "build A", page = null;
    try {
      const a = SITE, b = layOutBuild("9.0.0-b", path.join(tmp, "b"));
      const c = layOutBuild("9.0.0-c", path.join(tmp, "c"));
      const [buildA, buildB, buildC] = [a, b, c].map(buildOf);
      check(new Set([buildA, buildB, buildC]).size === 3, "the builds share a name");
      page = await newPage(ctx.browser);
      await page.goto(server.url);
      await waitForFirstFrame(page);
      await waitForOfflineCopy(page, buildA);
      await checkOfflineCopyIs(page, a);
      await playsOffline(page, server, buildA);

      // Build B on the server: the page of A (from its copy) finds it, B takes over while
      // the page plays on with A's files, and the next start is B's.
      step = "build B";
      server.use(b);
      const swapStarted = Date.now();
      await page.goto(server.url + "?trace");
      await waitForFirstFrame(page);
      await waitForOfflineCopy(page, buildB);
      const swap = Date.now() - swapStarted;
      const oldPage = await page.evaluate(() => ({build: window.ckBuild,
        problem: !document.getElementById("problem").hidden}));
      check(oldPage.build === buildA && !oldPage.problem,
            "the open page did not play on with its own build: " + JSON.stringify(oldPage));
      const kept = await checkOfflineCopyIs(page, b);
      await playsOffline(page, server, buildB);

      // A page still asking for A's files once B has taken over: no file, and a new start.
      step = "a page of the replaced build";
      await page.goto(server.url + "?trace");
      await waitForFirstFrame(page);
      // A picture of it is only a missing picture: a page playing for days plays on.
      const picture = await page.evaluate((old) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve("shown");
        img.onerror = () => setTimeout(() => resolve(window.ckBuild), 1000);
        img.src = "turn-device.svg?build=" + encodeURIComponent(old);
      }), buildA);
      check(picture === buildB, "a picture of the replaced build: " + picture);
      const reloaded = page.waitForNavigation({timeout: 10000});
      const status = await page.evaluate((old) =>
        fetch("files.json?build=" + encodeURIComponent(old)).then((r) => r.status), buildA)
        .catch(() => "reloaded at once");
      await reloaded;
      await waitFor(page, () => window.ckReadyAt !== undefined, 20000);
      const again = await page.evaluate(() => window.ckBuild);
      check((status === 410 || status === "reloaded at once") && again === buildB,
            `asked for the replaced build: ${status}, then build ${again}`);

      // Build C on the server, but not whole: a file missing, one still B's (a copy to the
      // server half done), or its list unreadable. The worker says so once, keeps nothing of C,
      // and B stays whole and in use.
      const brokenC = [
        {what: "a file missing", overrides: {"/turn-device.svg": 404}, says: /turn-device\.svg: HTTP 404/},
        {what: "a file of B", overrides: {"/assets.pack": fs.readFileSync(path.join(b, "assets.pack"))},
         says: /assets\.pack is not this build's/},
        {what: "its list cut short", overrides: {"/files.json": Buffer.from('{"build": "9.0')},
         says: /JSON/},
      ];
      for (const broken of brokenC) {
        step = "build C, " + broken.what;
        server.use(c, broken.overrides);
        const said = workerLines.length;
        await page.goto(server.url);
        await waitForFirstFrame(page);
        const began = Date.now();
        let lines = [];
        while (lines.length === 0) {
          check(Date.now() - began < 20000, "the worker never said why");
          await new Promise((r) => setTimeout(r, 50));
          lines = workerLines.slice(said).filter((l) => /not kept offline/.test(l));
        }
        await new Promise((r) => setTimeout(r, 300)); // a second line would come now
        lines = workerLines.slice(said).filter((l) => /not kept offline/.test(l));
        check(lines.length === 1 && broken.says.test(lines[0]),
              "the worker did not say once why: " + lines.join(" / "));
        await checkOfflineCopyIs(page, b);
      }
      await playsOffline(page, server, buildB);

      // The worker answers without ever making a cache: its own deleted, it goes to the server
      // and leaves none behind.
      step = "a deleted cache";
      const left = await page.evaluate(async (name) => {
        await caches.delete(name);
        const build = name.slice("cupcake-kitchen-".length);
        const replies = await Promise.all(["files.json", "files.json?build=" + build, "./"]
          .map((f) => fetch(f).then((r) => r.status)));
        return {replies, names: await caches.keys()};
      }, "cupcake-kitchen-" + buildB);
      check(left.names.length === 0 && left.replies.every((s) => s === 200),
            "after its cache was deleted: " + JSON.stringify(left));
      ctx.note(`A ${buildA} kept, played offline; B ${buildB} was in use ${swap} ms after ` +
               `the reload began (${kept} files, byte for byte), played offline; A's files asked for: ` +
               `${status}, reloaded into B (a picture: missing, no reload); C ${buildC} with a file ` +
               "missing, one of B's or its list cut short: not kept, B whole and played offline; " +
               "a deleted cache not made again");
      await page.close();
    } catch (e) {
      throw new Error(`${step}: ${e.message}\n  asked: ${server.requests.slice(-30).join(" ")}` +
                      (page ? page.lines.slice(-10) : []).map((l) => "\n  page: " + l).join("") + workerLines.map((l) => "\n  " + l).join(""));
    } finally {
      await server.close();
      fs.rmSync(tmp, {recursive: true, force: true});
    }
  },

  // The parent's gate: no new tab, no mailto: and no share before the right answer.
  async "the parent's gate holds links, mail and sharing back until the right answer"(ctx) {
    const cases = [
      // The end scene's bag: the maker's page in a new tab.
      {guards: "moreApps", address: "?start-scene=Game_Over_Scean&trace&no-sw",
       reach: () => new Promise((r) => setTimeout(r, 1000)), opener: [1050, 588],
       done: () => window.ckOpened.length, expect: /^https:/},
      // The review prompt's feedback mail: fewer than four stars bring the contact button.
      {guards: "contact", address: "?start-scene=level_1&seed=22&trace&no-sw",
       reach: reachReviewPrompt, opener: [568, 215],
       done: () => window.ckOpened.length, expect: /^mailto:/},
      // The settings fan's share button: the photo through the Web Share API.
      {guards: "share", address: "?start-scene=level_1&seed=3&trace&no-sw",
       reach: async (page) => {
         await new Promise((r) => setTimeout(r, 3500));
         await tapAt(page, 64, 592); // the gear opens the fan
         await new Promise((r) => setTimeout(r, 700));
       }, opener: [322, 592], done: () => window.ckShared.length, expect: /^share:.*\.png:\d+$/},
    ];
    for (const c of cases) {
      const page = await newPage(ctx.browser);
      await page.evaluateOnNewDocument(() => {
        window.ckOpened = [];
        window.open = (url) => { window.ckOpened.push(String(url)); return null; };
        window.ckShared = [];
        navigator.canShare = (data) => !!(data && data.files && data.files.length);
        navigator.share = async (data) => {
          window.ckShared.push("share:" + data.files[0].name + ":" + data.files[0].size);
        };
      });
      await page.goto(ctx.url + c.address);
      await waitForFirstFrame(page);
      await c.reach(page);
      const open = await gateHoldsBack(page, c.guards, () => tapAt(page, ...c.opener), c.done);
      const left = await page.evaluate(() => [...window.ckOpened, ...window.ckShared]);
      check(left.length === 1 && c.expect.test(left[0]),
            `${c.guards}: not what should leave the game: ${JSON.stringify(left)}`);
      ctx.note(`${c.guards}: nothing before the gate nor after a wrong answer; after ` +
               `${open.factors.join(" x ")} answered: ${left[0]}`);
      await page.close();
    }
  },

  // Escape and the browser's back are the back key; leaving, a page cannot close itself, so
  // the exit question's tick goes to the main screen.
  async "Escape and the browser's back are the back key"(ctx) {
    const page = await newPage(ctx.browser);
    await page.goto(ctx.url + "?start-scene=Main_Screen&trace&no-sw");
    await waitForFirstFrame(page);
    await new Promise((r) => setTimeout(r, 1000));
    let from = (await traceOf(page)).length;
    await page.keyboard.press("Escape");
    await waitForTrace(page, /"method":"showExitPop"/, 5000, from);
    // The cross: stay.
    const tap = async (x, y) => {
      const p = designToPage(DESIGN, x, y);
      await page.mouse.click(p.x, p.y);
    };
    await new Promise((r) => setTimeout(r, 500));
    await tap(468, 270);
    await new Promise((r) => setTimeout(r, 500));
    from = (await traceOf(page)).length;
    await page.evaluate(() => history.back());
    await waitForTrace(page, /"method":"showExitPop"/, 5000, from);
    from = (await traceOf(page)).length;
    await new Promise((r) => setTimeout(r, 500));
    await tap(668, 270);
    await waitForTrace(page, /"ev":"scene","name":"Main_Screen"/, 5000, from);
    check(!(await page.evaluate(() => window.ckResult)), "the run ended instead");
    ctx.note("Escape and history.back() asked to leave; the tick went to the main screen");
    await page.close();
  },

  // Portrait: a picture asks to turn the device, with no text in it.
  async "portrait shows the turn-the-device picture"(ctx) {
    const page = await newPage(ctx.browser, {width: 390, height: 844, deviceScaleFactor: 3,
                                             isMobile: true, hasTouch: true});
    await page.goto(ctx.url + "?no-sw");
    await waitForFirstFrame(page);
    const turn = await page.evaluate(() => {
      const el = document.getElementById("turn");
      return {shown: getComputedStyle(el).display !== "none", text: el.textContent.trim(),
              picture: !!el.querySelector("img")};
    });
    check(turn.shown && turn.picture && turn.text === "", "no picture: " + JSON.stringify(turn));
    await page.setViewport({width: 844, height: 390, deviceScaleFactor: 3, isMobile: true,
                            hasTouch: true, isLandscape: true});
    await waitFor(page, () => getComputedStyle(document.getElementById("turn")).display === "none" &&
                  canvas.width === 844 * 3, 5000);
    ctx.note("picture in portrait; turned, the canvas re-fit at once to 2532 x 1170");
    await page.close();
  },

  // Two tabs: the first keeps the data, the second plays without storing.
  async "a second tab plays without storing"(ctx) {
    const first = await newPage(ctx.browser);
    await first.goto(ctx.url + "?no-sw");
    await waitForFirstFrame(first);
    const second = await newPage(ctx.browser);
    await second.goto(ctx.url + "?no-sw");
    await waitForFirstFrame(second);
    const said = second.lines.filter((l) => /open in another tab/.test(l));
    check(said.length === 1, "the second tab did not say so once: " + said.join("\n"));
    check(!first.lines.some((l) => /open in another tab/.test(l)), "the first tab gave way");
    ctx.note(said[0]);
    await second.close();
    await first.close();
  },

  // A site's own ad provider, plugged in through window.cupcakeKitchenAds.
  async "a page's ad provider is asked and shown"(ctx) {
    const page = await newPage(ctx.browser);
    await page.evaluateOnNewDocument(() => {
      window.ckShown = [];
      window.cupcakeKitchenAds = {
        isAvailable: (placement) => placement === "gameover",
        show: (placement) => { window.ckShown.push(placement); return Promise.resolve(); },
      };
    });
    await page.goto(ctx.url + "?start-scene=level_1&trace&no-sw");
    await waitFor(page, () => window.ckShown.length > 0, 20000);
    await waitForTrace(page, /the page's ad closed/, 5000);
    ctx.note("shown: " + (await page.evaluate(() => window.ckShown.join(", "))));
    await page.close();
  },

  // The ad configuration through the page's fetch: a malformed reply changes nothing.
  async "the ad configuration is fetched, a bad reply is ignored"(ctx) {
    const cases = [
      {reply: Buffer.from("{\"AD_TIMER\": [unclosed"), expect: /ad configuration reply ignored/},
      {reply: 404, expect: /ad configuration not refreshed \(status 404\)/},
    ];
    const seen = [];
    for (const c of cases) {
      const site = await serve(SITE, {"/ads/list": c.reply});
      try {
        const page = await newPage(ctx.browser);
        await page.goto(site.url + "?no-sw&trace&ad-config-url=" +
                        encodeURIComponent(site.url + "ads/list"));
        const line = await waitForTrace(page, c.expect, 15000);
        const done = JSON.parse(await waitForTrace(page, /"ev":"http_done"/, 5000));
        check(done.ok === true, "the request got no reply");
        await new Promise((r) => setTimeout(r, 300));
        const lines = await traceOf(page);
        const after = lines.slice(lines.findIndex((l) => /"ev":"http_done"/.test(l)));
        const stored = after.filter((l) => /"key":"(AD_SHOW_COUNTER|[A-Za-z]*AdSequence[_a-z0-9]*)"/.test(l));
        check(stored.length === 0, "a bad reply changed the stored configuration");
        seen.push(JSON.parse(line).text);
        await page.close();
      } finally {
        await site.close();
      }
    }
    ctx.note(seen.join(" / "));
  },

  // Sharing the photo: the Web Share API with the file where the browser has it, a download
  // otherwise (what the web host hands over once the parent's gate has let it).
  async "the photo is shared as a file or downloaded"(ctx) {
    const seen = [];
    for (const withShare of [true, false]) {
      const page = await newPage(ctx.browser);
      await page.evaluateOnNewDocument((withShare) => {
        window.ckShared = [];
        if (withShare) {
          navigator.canShare = (data) => !!(data && data.files && data.files.length);
          navigator.share = async (data) => {
            window.ckShared.push("share:" + data.files[0].name + ":" + data.files[0].size);
          };
        } else {
          navigator.canShare = undefined;
          navigator.share = undefined;
          HTMLAnchorElement.prototype.click = function () {
            window.ckShared.push("download:" + this.download);
          };
        }
      }, withShare);
      await page.goto(ctx.url + "?no-sw");
      await waitForFirstFrame(page);
      const result = await page.evaluate(() => new Promise((resolve) => {
        Module.FS.writeFile("/data/photo-test.png", new Uint8Array([137, 80, 78, 71, 1, 2, 3]));
        Module.ckSharePicture("/data/photo-test.png", () => resolve(window.ckShared.slice()));
      }));
      check(result.length === 1 && result[0].startsWith(withShare ? "share:" : "download:"),
            "not shared as it should be: " + JSON.stringify(result));
      seen.push(result[0]);
      await page.close();
    }
    ctx.note(seen.join(", "));
  },

  // A missing picture on the server: one console line naming it, and the game plays on.
  async "a missing asset is one console line and the game goes on"(ctx) {
    // The assets come packed: the picture left out of the pack's index.
    const list = JSON.parse(fs.readFileSync(path.join(SITE, "files.json"), "utf8"));
    list.assets = list.assets.filter(([name]) => name !== "Cream_Bowl.png");
    const broken = await serve(SITE, {"/files.json": Buffer.from(JSON.stringify(list))});
    try {
      const page = await newPage(ctx.browser);
      await page.goto(broken.url + "?autoplay&seed=7&no-sw");
      check(await playedToTheEnd(page) === 0, "the game did not end well");
      const lines = page.lines.filter((l) => l.includes("Cream_Bowl.png"));
      check(lines.length === 1, "expected one line naming the picture, got:\n" + lines.join("\n"));
      ctx.note(lines[0]);
      await page.close();
    } finally {
      await broken.close();
    }
  },

  // A damaged or missing program, or no WebAssembly: a calm message, never a blank page.
  async "a damaged program or no WebAssembly shows a message"(ctx) {
    const cases = [
      // Both programs broken alike: the page loads the one for this browser.
      {name: "damaged .wasm", overrides: {"/cupcake-kitchen.wasm": Buffer.from("not a program"),
                                          "/cupcake-kitchen-simd.wasm": Buffer.from("not a program")}},
      {name: "missing .wasm", overrides: {"/cupcake-kitchen.wasm": 404, "/cupcake-kitchen-simd.wasm": 404}},
      {name: "missing script", overrides: {"/cupcake-kitchen.js": 404, "/cupcake-kitchen-simd.js": 404}},
      {name: "no WebAssembly", overrides: {}, before: () => { delete window.WebAssembly; }},
    ];
    const seen = [];
    for (const c of cases) {
      const broken = await serve(SITE, c.overrides);
      const began = Date.now();
      try {
        const page = await newPage(ctx.browser);
        if (c.before) await page.evaluateOnNewDocument(c.before);
        await page.goto(broken.url + "?no-sw");
        await waitFor(page, () => !document.getElementById("problem").hidden, 20000);
        const text = await page.evaluate(() => document.getElementById("problem-text").textContent);
        check(text.length > 0, c.name + ": an empty message");
        if (c.name === "no WebAssembly") check(/WebAssembly/.test(text), "it does not say why");
        seen.push(`${c.name} (${((Date.now() - began) / 1000).toFixed(1)} s)`);
        await page.close();
      } finally {
        await broken.close();
      }
    }
    ctx.note(seen.join(", ") + ": a message each");
  },
};

const only = (process.env.CK_WEB_TESTS || "").split(",").filter((s) => s);
check(fs.existsSync(path.join(SITE, "index.html")), `no web folder at ${SITE} (./dev web)`);
const server = await serve(SITE);
let failed = 0;
for (const [name, test] of Object.entries(tests)) {
  if (only.length && !only.some((o) => name.includes(o))) continue;
  // Each test its own browser: its own profile, storage and service worker.
  const browser = await launch();
  const notes = [];
  const started = Date.now();
  try {
    await test({browser, url: server.url, note: (n) => notes.push(n)});
    console.log(`PASS  ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    console.log(`FAIL  ${name}: ${e.message}`);
  } finally {
    for (const n of notes) console.log("      " + n);
    await browser.close();
  }
}
await server.close();
console.log(failed ? `${failed} browser test(s) failed` : "every browser test passed");
process.exit(failed ? 1 : 0);
