// The game's page in Debian's chromium, headless, against a local account server:
//   1. the demo script plays in the page (?script=) and passes; its menu shot matches the
//      desktop build's shot of the same moment within a small tolerance;
//   2. the page played live reaches the same menu on its canvas (the browser's own
//      drawing, letterboxed at 540 x 960), within a looser tolerance (animations differ);
//   3. two taps stored in one visit are there after a reload (IndexedDB), and a write that
//      IndexedDB refuses is reported failed;
//   4. the repository's driver scripts that need nothing desktop-only pass in the page;
//   5. sound starts on the first touch, and a phone's on-screen keyboard types into an
//      e-mail field;
//   6. the page can be installed to a home screen, starts with the network gone (service
//      worker), and a returning player plays offline.
// Prints first-frame times, bytes transferred and IndexedDB write times (figures, not checks).
//   8. the loading screen, and a second start that downloads nothing unchanged
//      (page_start.js);
//   7. played live with taps, the page keeps every commit through reloads, closed tabs
//      and a killed browser (live_saves.js).
// The browser trusts the account server's certificate authority through an NSS database
// under DG_WEB_HOME; it never ignores a certificate error.
//   DG_WEB_HOME=DIR DG_WEB_SERVE_LOG=FILE [DG_WEB_SAVE_ROUNDS="R C K"] node page_test.js ORIGIN DESKTOP_SHOTS OUT_DIR
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const {Browser, sleep} = require("./cdp.js");
const liveSaves = require("./live_saves.js");
const pageStart = require("./page_start.js");

const [origin, desktopShots, out] = process.argv.slice(2);
const results = [];
function check(name, ok, detail) {
  results.push({name, ok});
  console.log((ok ? "ok    " : "FAIL  ") + name + (detail ? " (" + detail + ")" : ""));
}

// Mean absolute difference per channel (0..255) of two PNGs (or of one rectangle of them),
// and the share of pixels that differ by more than 48 in some channel; worked out in the
// page by the browser's decoder.
async function difference(page, a, b, rect) {
  const expr = `(async () => {
    const load = (b64) => new Promise((ok, no) => { const i = new Image(); i.onload = () => ok(i); i.onerror = no; i.src = "data:image/png;base64," + b64; });
    const [x, y] = await Promise.all([load(${JSON.stringify(a.toString("base64"))}), load(${JSON.stringify(b.toString("base64"))})]);
    if (x.width !== y.width || x.height !== y.height) return {size: x.width + "x" + x.height + " vs " + y.width + "x" + y.height};
    const r = ${JSON.stringify(rect || null)} || {x: 0, y: 0, w: x.width, h: x.height};
    const pixels = (img) => { const c = document.createElement("canvas"); c.width = img.width; c.height = img.height;
      const g = c.getContext("2d"); g.drawImage(img, 0, 0); return g.getImageData(r.x, r.y, r.w, r.h).data; };
    const p = pixels(x), q = pixels(y);
    let sum = 0, far = 0;
    for (let i = 0; i < p.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; ++k) { const d = Math.abs(p[i + k] - q[i + k]); sum += d; worst = Math.max(worst, d); }
      if (worst > 48) ++far;
    }
    return {mean: sum / (p.length / 4 * 3), far: far / (p.length / 4)};
  })()`;
  return page.evaluate(expr);
}

async function playScript(page, script, extra) {
  page.console.length = 0;
  await page.navigate(`${origin}/index.html?script=${encodeURIComponent(script)}${extra || ""}`);
  await page.waitFor("window.dgScriptResult", 240000, "the end of " + script);
  return page.evaluate("window.dgScriptResult");
}

async function shotsOf(page) {
  return page.evaluate(`(() => { const FS = Module.FS; const out = {};
    for (const name of FS.readdir("/shots")) { if (!name.endsWith(".png")) continue;
      const bytes = FS.readFile("/shots/" + name); let s = ""; for (let i = 0; i < bytes.length; ++i) s += String.fromCharCode(bytes[i]);
      out[name] = btoa(s); } return out; })()`);
}

(async () => {
  fs.mkdirSync(out, {recursive: true});
  // The browser trusts the local profile's certificate authority the way an operator's
  // browser would: it is in the NSS database under HOME (tests/web/run puts it there).
  const home = process.env.DG_WEB_HOME;
  const browser = await Browser.launch({home});
  try {
    const page = await browser.newPage(540, 960, 1);

    // 1. The demo, played in the page.
    const demo = await playScript(page, "/scripts/scripts/demo.dgs");
    check("the demo script passes in the page", demo === "passed", page.console.filter((l) => /^script (passed|failed): /.test(l)).join(" | "));
    const shots = await shotsOf(page);
    for (const [name, b64] of Object.entries(shots)) fs.writeFileSync(path.join(out, "page_" + name), Buffer.from(b64, "base64"));
    const desktopMenu = fs.readFileSync(path.join(desktopShots, "demo_02_menu.png"));
    if (shots["demo_02_menu.png"]) {
      const d = await difference(page, Buffer.from(shots["demo_02_menu.png"], "base64"), desktopMenu);
      check("the page's menu shot is the desktop's", d.mean !== undefined && d.mean < 3 && d.far < 0.03, JSON.stringify(d));
    } else {
      check("the page's menu shot is the desktop's", false, "no demo_02_menu.png in the page");
    }

    // 2. Played live: the canvas shows the same menu.
    await page.navigate(`${origin}/index.html`);
    await page.waitFor("window.dgFirstFrameMs", 30000, "a first frame");
    const firstFrame = await page.evaluate("window.dgFirstFrameMs");
    let best = null;
    for (let i = 0; i < 100; ++i) {  // until the start-up scene has logged in and left (a guard, not a measure)
      await sleep(200);
      const r = await page.send("Page.captureScreenshot", {format: "png"});
      const d = await difference(page, Buffer.from(r.data, "base64"), desktopMenu);
      if (d.mean !== undefined && (!best || d.mean < best.mean)) {
        best = d;
        fs.writeFileSync(path.join(out, "live_menu.png"), Buffer.from(r.data, "base64"));
      }
      if (best && best.mean < 6 && best.far < 0.05) break;
    }
    check("the live page's canvas shows the desktop's menu", best && best.mean < 6 && best.far < 0.05, JSON.stringify(best));
    console.log("figures: first frame " + Math.round(firstFrame) + " ms after navigation (the program's files in the browser's cache)");

    // 2b. A 412 x 915 phone at 2.625 pixels per CSS pixel with a notch and a home
    //     indicator: the page covers the whole screen (no bars: every edge shows the
    //     game's picture, not the letterbox colour), and the game keeps its top row below
    //     the notch (the start menu's settings button lies lower than without the insets).
    {
      const phone = await browser.newPage(412, 915, 2.625);
      const menuAt = async (insets) => {
        await phone.send("Emulation.setSafeAreaInsetsOverride", {insets});
        await phone.navigate(`${origin}/index.html?scene=1`);
        await phone.waitFor("window.dgFirstFrameMs", 30000, "a first frame");
        await sleep(1500);
        return Buffer.from((await phone.send("Page.captureScreenshot", {format: "png"})).data, "base64");
      };
      const plain = await menuAt({top: 0, bottom: 0, left: 0, right: 0});
      const notched = await menuAt({top: 30, bottom: 34, left: 0, right: 0});
      fs.writeFileSync(path.join(out, "phone_menu.png"), notched);
      const looks = await phone.evaluate(`(async () => {
        const load = (b64) => new Promise((ok, no) => { const i = new Image(); i.onload = () => ok(i); i.onerror = no; i.src = "data:image/png;base64," + b64; });
        const data = async (b64) => { const img = await load(b64); const c = document.createElement("canvas"); c.width = img.width; c.height = img.height;
          const g = c.getContext("2d"); g.drawImage(img, 0, 0); return {w: img.width, h: img.height, px: g.getImageData(0, 0, img.width, img.height).data}; };
        const a = await data(${JSON.stringify(plain.toString("base64"))}), b = await data(${JSON.stringify(notched.toString("base64"))});
        const at = (d, x, y) => { const i = (y * d.w + x) * 4; return [d.px[i], d.px[i + 1], d.px[i + 2]]; };
        const bar = (p) => Math.abs(p[0] - 31) + Math.abs(p[1] - 41) + Math.abs(p[2] - 56) < 12;
        const edges = [[2, 2], [a.w - 3, 2], [2, a.h - 3], [a.w - 3, a.h - 3], [a.w >> 1, 2], [a.w >> 1, a.h - 3]];
        // The settings button's corner, compared as it is and moved down by the top inset
        // (30 CSS pixels, 79 output pixels): the notched page matches the moved one.
        const diff = (shift) => { let sum = 0, n = 0;
          for (let y = 100; y < 320; y += 2) for (let x = a.w - 200; x < a.w - 20; x += 2) {
            const p = at(a, x, y), q = at(b, x, y + shift); sum += Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]); ++n; }
          return sum / n; };
        return {size: a.w + "x" + a.h, bars: edges.filter(([x, y]) => bar(at(a, x, y))).length, same: diff(0), moved: diff(79)};
      })()`);
      check("on a phone-shaped page the game reaches every edge", looks.size === "1082x2402" && looks.bars === 0,
            JSON.stringify(looks));
      check("the top row keeps below a phone's notch", looks.moved < looks.same / 3, JSON.stringify(looks));
      await phone.close();
    }

    // 3. Saves survive a reload.
    const earned = await playScript(page, "/scripts/web/scripts/earn.dgs", "&scene=1&keep=1");
    check("two taps are stored in one visit", earned === "passed", page.console.filter((l) => /^script (passed|failed): /.test(l)).join(" | "));
    const kept = await playScript(page, "/scripts/web/scripts/kept.dgs", "&scene=1&keep=1");
    check("the diamonds are still there after a reload", kept === "passed", page.console.filter((l) => /^script (passed|failed): /.test(l)).join(" | "));

    //    And when IndexedDB refuses a write (a full disk, a private window's quota), the
    //    store reports the write failed instead of taking it as stored: the player is told,
    //    and a reload finds what IndexedDB last kept.
    const fault = await page.send("Page.addScriptToEvaluateOnNewDocument", {source:
        "var Module = {preRun: [() => { Module.dgStore.put = () => Promise.reject(new Error('quota exceeded')); }]};"});
    const refused = await playScript(page, "/scripts/web/scripts/refused.dgs", "&scene=1&keep=1");
    await page.send("Page.removeScriptToEvaluateOnNewDocument", {identifier: fault.identifier});
    check("a write IndexedDB refused is reported failed and the player told", refused === "passed",
          page.console.filter((l) => /^script (passed|failed): /.test(l)).join(" | "));
    const keptAfter = await playScript(page, "/scripts/web/scripts/kept.dgs", "&scene=1&keep=1");
    check("what IndexedDB refused was not taken as stored", keptAfter === "passed",
          page.console.filter((l) => /^script (passed|failed): /.test(l)).join(" | "));

    // 4. The repository's scripts that need nothing of the desktop's (the cash-out scripts
    //    need a store their test programs seed first) pass in the page as they do there.
    const scripts = [
      ["scripts/e2e/full_game.dgs", ""],
      ["scripts/tree/money_tree.dgs", "&scene=1"],
      ["scripts/puzzle/level1.dgs", "&scene=1"],
      ["scripts/puzzle/level_list.dgs", "&scene=1"],
      ["scripts/puzzle/hint_lesson.dgs", "&scene=1"],
      ["scripts/screens/panels.dgs", "&scene=1"],
      ["scripts/screens/settings_switches.dgs", "&scene=1"],
      ["scripts/screens/welcome_back.dgs", "&scene=1"],
      ["scripts/puzzle/refusals.dgs", "&scene=1"],
      ["scripts/tree/lesson_steps.dgs", "&scene=1"],
      ["scripts/screens/screen_shape.dgs", "&scene=1"],
      ["ads/scripts/ad_overlays.dgs", "&scene=1"],
    ];
    for (const [script, extra] of scripts) {
      const started = Date.now();
      const result = await playScript(page, "/scripts/" + script, extra);
      const line = page.console.filter((l) => /^script (passed|failed): /.test(l)).join(" | ");
      check(script + " passes in the page", result === "passed", line);
      const frames = /(\d+) frames/.exec(line);
      if (frames && script.endsWith("money_tree.dgs")) {
        console.log("figures: " + frames[1] + " logic frames of money_tree.dgs in " + (Date.now() - started) +
                    " ms, start-up and loading included");
      }
    }

    // 5. A phone's keyboard: tapping the e-mail field of the widget gallery focuses the
    //    page's hidden text box (which brings the keyboard up), text a phone's keyboard
    //    sends (composition key 229, then the text) lands in the field, and a tap elsewhere
    //    lets the keyboard go.
    await page.navigate(`${origin}/index.html?scene=90`);
    await page.waitFor("window.dgFirstFrameMs", 30000, "the gallery's first frame");
    const tap = async (x, y) => {
      await page.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [{x, y}]});
      await page.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
    };
    const shot = async () => Buffer.from((await page.send("Page.captureScreenshot", {format: "png"})).data, "base64");
    const field = {x: 64, y: 380, w: 410, h: 36};  // the gallery's e-mail field at 540 x 960
    const before = await shot();
    const audio = "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state";
    const silentBefore = await page.evaluate(audio);
    await tap(270, 398);
    const heard = await page.waitFor(audio + " === 'running'", 10000, "sound started").catch(() => false);
    check("sound waits for the first touch, then starts", silentBefore === "suspended" && !!heard, silentBefore);
    const focused = await page.waitFor("document.activeElement && document.activeElement.id === 'keyboard'", 10000,
                                       "the hidden text box focused").catch(() => false);
    check("tapping an e-mail field brings up the keyboard", !!focused);
    await page.send("Input.dispatchKeyEvent", {type: "keyDown", windowsVirtualKeyCode: 229, key: "Unidentified"});
    await page.send("Input.insertText", {text: "me@x.org"});
    let typed = null;
    for (let i = 0; i < 50 && !(typed && typed.mean > 8); ++i) {  // until a frame has drawn it (a guard)
      await sleep(100);
      typed = await difference(page, before, await shot(), field);
    }
    check("a phone keyboard's text lands in the field", typed && typed.mean > 8, JSON.stringify(typed));
    // CJK text needs the face that is not in the first download: it is downloaded then (once),
    // the field is drawn again with it, and the service worker keeps it for later starts.
    const log = process.env.DG_WEB_SERVE_LOG;
    const faceAnswers = () => fs.readFileSync(log, "utf8").split("\n")
      .filter((l) => /^GET \S*\/fonts\/DroidSansFallbackFull\.[0-9a-f]{12}\.ttf 200 /.test(l));
    const facesBefore = faceAnswers().length;
    const latin = await shot();
    await page.send("Input.insertText", {text: "张伟"});
    let cjk = null;
    for (let i = 0; i < 100 && !(cjk && cjk.mean > 2 && faceAnswers().length > facesBefore); ++i) {
      await sleep(100);
      cjk = await difference(page, latin, await shot(), field);
    }
    const faceKept = await page.evaluate(`caches.open("diamondgrove-files").then((c) => c.keys())
      .then((keys) => keys.some((k) => k.url.includes("/fonts/DroidSansFallbackFull.") && k.url.endsWith(".ttf")))`);
    check("CJK text downloads its face once, is drawn with it, and the face is kept for later starts",
          faceAnswers().length === facesBefore + 1 && cjk && cjk.mean > 2 && faceKept === true,
          JSON.stringify({downloads: faceAnswers().length - facesBefore, cjk, kept: faceKept}));
    await tap(270, 900);
    const released = await page.waitFor("!document.activeElement || document.activeElement.id !== 'keyboard'", 10000,
                                        "the keyboard let go").catch(() => false);
    check("a tap elsewhere lets the keyboard go", !!released);
    fs.writeFileSync(path.join(out, "keyboard.png"), await shot());

    // 6. Offline: the service worker starts the page; the start-up scene says there is no network.
    await page.navigate(`${origin}/index.html`);
    await page.waitFor("navigator.serviceWorker && navigator.serviceWorker.controller", 30000, "its service worker in control");
    // Installable to a home screen: the browser finds nothing missing (manifest, icons,
    // service worker).
    const installable = await page.send("Page.getInstallabilityErrors");
    const manifest = await page.send("Page.getAppManifest");
    check("the page can be installed to a home screen",
          installable.installabilityErrors.length === 0 && manifest.errors.length === 0 && /manifest/.test(manifest.url),
          JSON.stringify([installable.installabilityErrors, manifest.errors]));
    await page.send("Network.enable");
    await page.send("Network.emulateNetworkConditions", {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    page.console.length = 0;
    await page.reload();
    await page.waitFor("window.dgFirstFrameMs", 30000, "a first frame offline");
    // The start-up scene gives up on the reachability check; the player logged in before
    // (2.), so the game opens on that login's switches and says it is offline.
    const offline = await page.waitForConsole(/playing offline on the last login's switches/, 60000).catch(() => false);
    const told = await page.waitForConsole(/tip: Offline — your progress is saved on this device/, 30000).catch(() => false);
    await page.screenshot(path.join(out, "offline.png"));
    check("offline, a returning player's page starts and plays, and says it is offline", !!offline && !!told);
    await page.send("Network.emulateNetworkConditions", {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await page.close();
  } finally {
    await browser.close();
  }

  // 7. The live page keeps every save: played with taps, then reloaded, closed, or the
  //    browser killed (a browser of its own, so killing it ends nothing else).
  const [reloads, closes, kills] = (process.env.DG_WEB_SAVE_ROUNDS || "3 3 3").split(/\s+/).map(Number);
  await liveSaves.run({origin, home, out, rounds: {reloads, closes, kills}, check});

  // 8. The loading screen, and what a first visit and a second start download.
  await pageStart.run({origin, home, out, log: process.env.DG_WEB_SERVE_LOG, www: process.env.DG_WEB_WWW, check});
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error("web test: " + (e && e.stack || e));
  process.exit(1);
});
