// The page around the game: loads the program and its assets, keeps the data folder in
// IndexedDB, passes the address's options on, and does for the game what only a page can
// (sharing, the wait cursor, the back gesture, audio after the first touch).
"use strict";
(function () {
  const problemBox = document.getElementById("problem");
  const canvas = document.getElementById("canvas");
  let started = false;

  // A calm message, never a blank page. For the parent: the children cannot read.
  function showProblem(text) {
    document.getElementById("problem-text").textContent = text;
    problemBox.hidden = false;
    canvas.style.visibility = "hidden";
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    console.error("cupcake-kitchen: this browser has no WebAssembly");
    showProblem("This browser cannot play Cupcake Kitchen: it has no WebAssembly. " +
                "A current browser on a phone, tablet or computer can.");
    return;
  }

  // The address's options are the command line: ?autoplay&seed=7&trace is
  // --autoplay --seed 7 --trace /trace.jsonl. The trace and the screenshots go to files of the
  // program's own, which a test reads back (ckTrace, ckShots).
  const TRACE = "/trace.jsonl", SHOTS = "/shots";
  // The page's own: no offline copy, measuring, the plain program even where SIMD runs.
  const PAGE_OPTIONS = ["no-sw", "bench", "no-simd"];
  const args = [];
  const params = new URLSearchParams(location.search);
  for (const [key, value] of params) {
    if (!/^[a-z][a-z0-9-]*$/.test(key) || PAGE_OPTIONS.includes(key)) continue;
    if (key === "trace") { args.push("--trace", TRACE); continue; }
    if (key === "shots") { args.push("--shots-dir", SHOTS); continue; }
    args.push("--" + key);
    if (value !== "") args.push(value);
  }

  // Two builds of one game: with WebAssembly's 128-bit SIMD where the browser has it (a tiny
  // module using one SIMD instruction validates), else plain.
  const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
                                     0, 10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
  let hasSimd = false;
  try { hasSimd = WebAssembly.validate(SIMD_PROBE); } catch (e) { /* plain */ }
  const program = hasSimd && !params.has("no-simd") ? "cupcake-kitchen-simd" : "cupcake-kitchen";
  window.ckProgram = program;

  // The page asks for every file of its own under its build's name: the offline copy then
  // answers with that build's files only (web/shell/sw.js).
  const BUILD = document.documentElement.dataset.build;
  window.ckBuild = BUILD;
  const own = (name) => name + "?build=" + encodeURIComponent(BUILD);

  const programCompiled = (async () => {
    const reply = await fetch(own(program + ".wasm"), {credentials: "same-origin"});
    if (!reply.ok) throw new Error("HTTP " + reply.status);
    if (WebAssembly.compileStreaming) {
      try {
        return await WebAssembly.compileStreaming(reply.clone());
      } catch (e) {
        if (!(e instanceof TypeError)) throw e; // a server that does not say application/wasm
      }
    }
    return WebAssembly.compile(await reply.arrayBuffer());
  })();
  programCompiled.catch(() => {}); // said when the script asks for it

  // One tab owns the data: the others play, keeping their changes in memory.
  let storageOwner = false;
  const lockTaken = new Promise((resolve) => {
    if (!navigator.locks) { storageOwner = true; resolve(); return; }
    navigator.locks.request("cupcake-kitchen-data", {ifAvailable: true}, (lock) => {
      storageOwner = !!lock;
      if (!lock) console.warn("cupcake-kitchen: the game is open in another tab; " +
                              "this one keeps its settings in memory only");
      resolve();
      return lock ? new Promise(() => {}) : undefined; // held while the page lives
    });
  });

  let syncing = false, syncAgain = false;
  function syncStorage() {
    if (!storageOwner) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error("cupcake-kitchen: the data could not be stored: " + err);
      if (syncAgain) { syncAgain = false; syncStorage(); }
    });
  }

  // The game's log, for tests: its lines, and when the first frame was on the canvas.
  const logLines = [];
  window.ckLog = logLines;
  function logLine(text) {
    if (window.ckFirstFrameAt === undefined && text.includes("first frame presented"))
      window.ckFirstFrameAt = performance.now();
    logLines.push(text);
  }

  const Module = window.Module = {
    canvas,
    arguments: args,
    ckBench: params.has("bench"),
    ckFrameTimes: [[], [], [], []], // steps, presents, idle frames, preload slices
    print: (text) => { logLine(text); console.log(text); },
    printErr: (text) => { logLine(text); console.error(text); },
    locateFile: (path) => path,
    // The program is fetched and compiled from the first moment (below), beside its script.
    instantiateWasm: (imports, receive) => {
      programCompiled
        .then((module) => WebAssembly.instantiate(module, imports).then((i) => receive(i, module)))
        .catch((e) => {
          console.error("cupcake-kitchen: " + program + ".wasm could not be started: " + e);
          showProblem("Cupcake Kitchen could not start here. Reloading the page may help.");
        });
      return {};
    },
    preRun: [() => {
      const FS = Module.FS;
      Module.addRunDependency("ck-files");
      FS.mkdir("/data");
      FS.mount(Module.IDBFS, {}, "/data");
      FS.mkdir("/assets");
      const data = lockTaken.then(() => new Promise((resolve) => FS.syncfs(true, (err) => {
        if (err) console.error("cupcake-kitchen: the stored data could not be read: " + err);
        resolve();
      })));
      Promise.all([data, loadAssets(FS)]).then(() => Module.removeRunDependency("ck-files"));
    }],
    onAbort: (what) => {
      console.error("cupcake-kitchen: the game stopped: " + what);
      showProblem("Cupcake Kitchen could not start here. Reloading the page may help.");
    },
    onRuntimeInitialized: () => {
      started = true;
      window.ckReadyAt = performance.now();
      keepOffline();
    },
    // Called by the game (web/WebPage.cpp).
    ckShowProblem: (text) => showProblem("Cupcake Kitchen could not start: " + text),
    ckSetBusy: (busy) => { canvas.style.cursor = busy ? "wait" : ""; },
    ckSyncStorage: syncStorage,
    ckFinished: (code) => { window.ckResult = {exitCode: code}; },
    ckSetAudioSuspended: (suspended) => {
      const ctx = Module.SDL2 && Module.SDL2.audioContext;
      if (!ctx) return;
      if (suspended) ctx.suspend(); else if (audioUnlocked) ctx.resume();
    },
    ckSharePicture: (path, done) => sharePicture(path).finally(done),
  };

  // The assets come as one file (assets.pack, its index in files.json), fetched at once, while
  // the program loads and compiles, and written into the program's files before main. An asset
  // missing from it is only that picture or sound missing: the game says so once on the
  // console when it asks for it, and goes on.
  const assetsFetched = (async () => {
    try {
      const list = await (await fetch(own("files.json"))).json();
      const reply = await fetch(own(list.pack));
      if (!reply.ok) throw new Error(list.pack + ": HTTP " + reply.status);
      return {index: list.assets, bytes: new Uint8Array(await reply.arrayBuffer())};
    } catch (e) {
      console.error("cupcake-kitchen: the assets could not be loaded: " + e);
      return {index: [], bytes: new Uint8Array(0)};
    }
  })();

  async function loadAssets(FS) {
    const {index, bytes} = await assetsFetched;
    const made = new Set();
    for (const [name, offset, size] of index) {
      if (offset + size > bytes.length) continue; // a cut-short pack: the game logs what it misses
      let dir = "/assets";
      for (const d of name.split("/").slice(0, -1)) {
        dir += "/" + d;
        if (!made.has(dir)) { made.add(dir); try { FS.mkdir(dir); } catch (e) {} }
      }
      FS.writeFile("/assets/" + name, bytes.subarray(offset, offset + size), {canOwn: true});
    }
  }

  async function sharePicture(path) {
    let bytes;
    try { bytes = Module.FS.readFile(path); } catch (e) {
      console.error("cupcake-kitchen: the picture " + path + " cannot be read");
      return;
    }
    const name = "Cupcake-Kitchen.png";
    const file = new File([bytes], name, {type: "image/png"});
    if (navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
      try { await navigator.share({files: [file]}); } catch (e) { /* closed by the user */ }
      return;
    }
    const url = URL.createObjectURL(file);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // Browsers start audio only after a gesture: the first touch, click or key resumes it, and
  // what the game played meanwhile (the mixer did not run) is heard from then on.
  let audioUnlocked = false;
  function unlockAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    audioUnlocked = true;
    if (!document.hidden && ctx.state !== "running") ctx.resume();
  }
  // SDL's Web Audio backend hands its context to this (newer Emscripten runtimes define it;
  // this one does not): the first gesture resumes it, as above.
  window.autoResumeAudioContext = (ctx) => { if (audioUnlocked && !document.hidden) ctx.resume(); };
  for (const type of ["pointerdown", "touchstart", "touchend", "mousedown", "keydown"])
    window.addEventListener(type, unlockAudio, {capture: true, passive: true});

  // Hidden: the game goes to the background and its sound stops; shown: both come back.
  document.addEventListener("visibilitychange", () => {
    if (started && Module._ck_web_visibility) Module._ck_web_visibility(document.hidden ? 1 : 0);
  });

  // The browser's back (or Android's back gesture) is the game's back key: one entry is kept
  // in the history for it to take.
  history.pushState({cupcakeKitchen: true}, "");
  window.addEventListener("popstate", () => {
    history.pushState({cupcakeKitchen: true}, "");
    if (started && Module._ck_web_back) Module._ck_web_back();
  });

  // No long-press menu, no pinch or double-tap zoom, no scrolling.
  window.addEventListener("contextmenu", (e) => e.preventDefault());
  for (const type of ["touchmove", "gesturestart", "gesturechange", "dblclick"])
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
  document.addEventListener("wheel", (e) => { if (e.ctrlKey) e.preventDefault(); }, {passive: false});

  // For tests and QA: the trace's lines and the screenshots (as bytes).
  window.ckTrace = () => {
    try {
      return Module.FS.readFile(TRACE, {encoding: "utf8"}).split("\n").filter((l) => l);
    } catch (e) { return []; }
  };
  window.ckShots = () => {
    const out = {};
    try {
      for (const name of Module.FS.readdir(SHOTS))
        if (name.endsWith(".png")) out[name] = Array.from(Module.FS.readFile(SHOTS + "/" + name));
    } catch (e) {}
    return out;
  };
  window.ckReadFile = (path) => {
    try { return Array.from(Module.FS.readFile(path)); } catch (e) { return null; }
  };

  // The offline copy: once the page has all its own files (so the two do not share the
  // connection), and again when the page is shown after an hour or more, since a tablet may
  // keep the game open for days, the worker is asked to fetch the server's build if it is a
  // new one. It takes over for the next start; this page plays on with what it loaded.
  const UPDATE_CHECK_SPACING_MS = 3600 * 1000;
  let lastUpdateCheck = 0;
  function checkForUpdate() {
    lastUpdateCheck = Date.now();
    const worker = navigator.serviceWorker.controller;
    if (worker) worker.postMessage("check"); // a first visit's worker fetches it as it installs
  }
  function keepOffline() {
    if (!("serviceWorker" in navigator) || params.has("no-sw") || location.protocol === "file:")
      return;
    navigator.serviceWorker.register("sw.js", {updateViaCache: "none"}).catch((e) =>
      console.warn("cupcake-kitchen: no offline copy (" + e + ")"));
    checkForUpdate();
    document.addEventListener("visibilitychange", () => {
      if (!document.hidden && Date.now() - lastUpdateCheck >= UPDATE_CHECK_SPACING_MS)
        checkForUpdate();
    });
  }

  const script = document.createElement("script");
  script.src = own(program + ".js");
  script.onerror = () => {
    console.error("cupcake-kitchen: " + program + ".js could not be loaded");
    showProblem("Cupcake Kitchen could not be loaded. Check the connection and reload the page.");
  };
  document.body.appendChild(script);
})();
