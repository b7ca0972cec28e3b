// The page around the game (built into diamondgrove.js ahead of the program):
// - the command line from the address: ?scene=N starts at that scene, ?script=URL plays a
//   driver script headless in the page and reports "script passed" / "script failed" to
//   the console (and in window.dgScriptResult; its shots are in /shots);
// - the settings file served beside the page (settings.toml) and the script, fetched
//   before the program starts;
// - the store's files: read from IndexedDB into /data before the program starts, and
//   written back by the store itself (src/platform/drivers/store/browser_vfs_web.cpp);
// - sound started on the first touch, as browsers require; the on-screen keyboard for
//   the e-mail fields; the service worker that lets the page start without a network.
var Module = typeof Module !== "undefined" ? Module : {};
(function () {
  const params = new URLSearchParams(location.search);
  const script = params.get("script");
  const scene = params.get("scene");
  const canvas = document.getElementById("canvas");
  Module.canvas = canvas;
  Module.thisProgram = "/bin/diamondgrove";
  const args = ["--settings", "/settings.toml"];
  if (script) {
    // A script plays on a data folder of its own, which is not kept, unless ?keep=1 asks
    // for the player's own (so a script can check what an earlier run stored).
    args.push("--headless", "--script", "/script.dgs", "--screenshots", "/shots",
              "--data", params.get("keep") === "1" ? "/data" : "/scratch/data");
  } else {
    args.push("--data", "/data");
  }
  if (scene !== null) args.push("--scene", scene);
  Module.arguments = args;
  // A script's outcome is read from the program's own last words: "script … passed: …" on
  // success, "diamondgrove: …" (the failed step, or what could not be set up) otherwise.
  // (The exit code does not come through: the program's main hands control back to the
  // browser many times before it returns.)
  function settle(result, text) {
    if (!script || window.dgScriptResult) return;
    window.dgScriptResult = result;
    console.log("script " + result + ": " + text);
  }
  Module.print = (text) => {
    console.log(text);
    if (/^script .* passed: /.test(text)) settle("passed", text);
  };
  Module.printErr = (text) => {
    console.error(text);
    if (/^diamondgrove: /.test(text)) settle("failed", text);
  };

  // ---- The store's files in IndexedDB: one record per file, keyed by its path ----
  const DB = "diamondgrove", FILES = "files";
  let opened = null;
  function database() {
    if (!opened) {
      opened = new Promise((resolve, reject) => {
        const request = indexedDB.open(DB, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(FILES);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    }
    return opened;
  }
  // Resolves once the change is durably committed ("strict": on disk, not only queued).
  function change(work) {
    return database().then((db) => new Promise((resolve, reject) => {
      const tx = db.transaction(FILES, "readwrite", {durability: "strict"});
      work(tx.objectStore(FILES));
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error("aborted"));
    }));
  }
  Module.dgStore = {
    put: (path, bytes) => change((files) => files.put(bytes, path)),
    remove: (path) => change((files) => files.delete(path)),
    readAll: () => database().then((db) => new Promise((resolve, reject) => {
      const out = [];
      const tx = db.transaction(FILES, "readonly");
      const cursor = tx.objectStore(FILES).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (c) {
          out.push([c.key, c.value]);
          c.continue();
        } else {
          resolve(out);
        }
      };
      cursor.onerror = () => reject(cursor.error);
    })),
  };

  // `answer`: the request the loading screen started already (index.html), if any.
  function fetchText(url, answer) {
    return (answer || fetch(url, {cache: "no-cache"})).then((r) => {
      if (!r.ok) throw new Error(url + ": HTTP " + r.status);
      return r.arrayBuffer();
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    performance.mark("dg-program-running");
    Module.addRunDependency("dg-page");
    const FS = Module.FS;
    FS.mkdirTree("/data");
    FS.mkdirTree("/scratch/data");
    FS.mkdirTree("/shots");
    const loads = [
      Module.dgStore.readAll().then((files) => {
        // (no destructuring here: the build's JavaScript minifier mangles it)
        for (const file of files) FS.writeFile(file[0], new Uint8Array(file[1]));
      }).catch((e) => console.error("store: IndexedDB cannot be read (" + e + "); the game starts afresh")),
      fetchText("settings.toml", window.dgSettingsAnswer).then((b) => FS.writeFile("/settings.toml", new Uint8Array(b)))
        .catch((e) => console.error("settings: " + e)),
    ];
    if (script) {
      loads.push(fetchText(script).then((b) => FS.writeFile("/script.dgs", new Uint8Array(b)))
        .catch((e) => console.error("script: " + e)));
    }
    Promise.all(loads).then(() => {
      performance.mark("dg-files-ready");
      Module.removeRunDependency("dg-page");
    });
  });

  Module.onRuntimeInitialized = () => performance.mark("dg-main");

  // The first frame replaces the page's loading screen (index.html).
  Module.dgFirstFrame = () => {
    window.dgFirstFrameMs = performance.now();
    const loading = document.getElementById("loading");
    if (loading && !/failed/.test(loading.className)) loading.style.display = "none";
  };

  // ---- Sound starts on the first touch ----
  function resumeAudio() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") sdl.audioContext.resume();
  }
  for (const type of ["pointerdown", "touchend", "keydown"]) window.addEventListener(type, resumeAudio, true);

  // ---- The on-screen keyboard: a hidden text box that has the focus while a field edits ----
  const box = document.getElementById("keyboard");
  let composing = false;
  if (box) {
    box.addEventListener("keydown", (e) => { composing = e.keyCode === 229; });
    box.addEventListener("input", (e) => {
      // Keys of a real keyboard already reached the game as key events; a phone's keyboard
      // sends text (and deletions) only here.
      if (composing || e.isComposing) {
        if (e.inputType === "deleteContentBackward") Module._dg_web_key(0);
        else if (e.data) Module.ccall("dg_web_text", null, ["string"], [e.data]);
      }
      box.value = "";
    });
  }
  Module.dgKeyboard = (wanted) => {
    if (!box) return;
    if (wanted) box.focus({preventScroll: true});
    else box.blur();
  };

  if ("serviceWorker" in navigator && !script && location.protocol !== "file:") {
    // After the loading screen has put the downloaded files into the worker's cache, so
    // its install downloads nothing twice.
    Promise.resolve(window.dgKept).then(() => navigator.serviceWorker.register("sw.js"))
      .catch((e) => console.warn("offline start unavailable: " + e));
  }
})();
