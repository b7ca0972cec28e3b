// The player's saves on the live page: the game is played with taps, the way a player plays
// it (no script), and then the tab is reloaded, closed, or the whole browser process killed;
// after each, what IndexedDB holds must be every commit the game had made. The stored
// values are read with python3's sqlite3 from the files themselves: as the running game has
// them (its in-memory file system, before) and as IndexedDB keeps them (after).
"use strict";
const {execFileSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {Browser, sleep, removeProfile} = require("./cdp.js");

// Where the buttons are on the 540 x 960 canvas (the tab is that size).
// (A button is told by the colour of a spot beside its label or cross.)
const PLAY = {x: 270, y: 520}, PLAY_GREEN = {x: 390, y: 520};
const OFFER_CLOSE = {x: 486, y: 166}, OFFER_CLOSE_RED = {x: 486, y: 150};
const COLLECT = {x: 270, y: 628}, COLLECT_GREEN = {x: 165, y: 628}, WELCOME_PANEL = {x: 100, y: 400};
const TREE = {x: 268, y: 790};
const WIDTH = 540, HEIGHT = 960;

// Every file of the save in IndexedDB, read from a tab of the page's origin: {path: base64}.
const READ_INDEXEDDB = `new Promise((resolve, reject) => {
  const open = indexedDB.open("diamondgrove", 1);
  open.onupgradeneeded = () => open.result.createObjectStore("files");
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const out = {};
    const cursor = open.result.transaction("files", "readonly").objectStore("files").openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) { open.result.close(); resolve(out); return; }
      const bytes = new Uint8Array(c.value); let s = "";
      for (let i = 0; i < bytes.length; ++i) s += String.fromCharCode(bytes[i]);
      out[c.key] = btoa(s); c.continue();
    };
    cursor.onerror = () => reject(cursor.error);
  };
})`;

// The save's files as the running game has them: {path: base64}.
const READ_MEMORY = `(() => { const FS = Module.FS; const out = {};
  for (const name of FS.readdir("/data")) { if (!name.startsWith("player.db")) continue;
    const bytes = FS.readFile("/data/" + name); let s = "";
    for (let i = 0; i < bytes.length; ++i) s += String.fromCharCode(bytes[i]);
    out["/data/" + name] = btoa(s); } return out; })()`;

// The stored number under `key` in a save's files (with their -wal or -journal, as SQLite
// would read them after a crash); null when the save has no such key or no table yet.
function storedNumber(files, key) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "dg-save-"));
  try {
    for (const [name, b64] of Object.entries(files)) {
      if (name.startsWith("/data/player.db")) fs.writeFileSync(path.join(dir, path.basename(name)), Buffer.from(b64, "base64"));
    }
    if (!fs.existsSync(path.join(dir, "player.db"))) return null;
    const out = execFileSync("python3", ["-c", `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
try:
    row = db.execute("SELECT value FROM kv WHERE key = ?", (sys.argv[2],)).fetchone()
except sqlite3.OperationalError:
    row = None
print("" if row is None else row[0])`, path.join(dir, "player.db"), key], {encoding: "utf8"}).trim();
    return out === "" ? null : Number(out);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The colour of one pixel of the tab, decoded by the browser: [r, g, b].
async function pixel(page, at) {
  const r = await page.send("Page.captureScreenshot", {format: "png", clip: {x: at.x, y: at.y, width: 1, height: 1, scale: 1}});
  return page.evaluate(`new Promise((ok, no) => { const i = new Image(); i.onerror = no;
    i.onload = () => { const c = document.createElement("canvas"); c.width = c.height = 1;
      const g = c.getContext("2d"); g.drawImage(i, 0, 0); ok(Array.from(g.getImageData(0, 0, 1, 1).data.slice(0, 3))); };
    i.src = "data:image/png;base64,${r.data}"; })`);
}

// Polls until the pixel at `at` satisfies `test` (a guard against a hung page, not a measure).
async function waitForPixel(page, at, test, what, limitMs = 60000) {
  const until = Date.now() + limitMs;
  for (;;) {
    const p = await pixel(page, at).catch(() => null);
    if (p && test(p)) return p;
    if (Date.now() > until) {
      const shot = await page.send("Page.captureScreenshot", {format: "png"}).catch(() => null);
      if (shot && process.env.DG_WEB_TEST_OUT) fs.writeFileSync(path.join(process.env.DG_WEB_TEST_OUT, "saves_stuck.png"), Buffer.from(shot.data, "base64"));
      throw new Error("the page never showed " + what + " (last " + JSON.stringify(p) + ")");
    }
    await sleep(100);
  }
}
const green = ([r, g, b]) => g > 150 && r < 120 && b < 120;
const red = ([r, g, b]) => r > 190 && g < 120 && b < 120;
const cream = ([r, g, b]) => r > 230 && g > 225 && b > 200;

async function tap(page, at) {
  await page.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [{x: at.x, y: at.y}]});
  await page.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
}

// The diamonds the running game has stored, once they have stayed the same for a second
// (every tap's commits made, the last one a second old).
async function settledDiamonds(page) {
  let last = storedNumber(await page.evaluate(READ_MEMORY), "diamond");
  let since = Date.now();
  for (;;) {
    await sleep(100);
    const now = storedNumber(await page.evaluate(READ_MEMORY), "diamond");
    if (now !== last) {
      last = now;
      since = Date.now();
    } else if (Date.now() - since >= 1000) {
      return last;
    }
  }
}

// Opens the game in `page` and plays: PLAY, the new-player offer closed, `taps` taps on
// the tree, each waited for until the diamonds it pays are stored. The diamonds stored
// when the game had started ({start}) and after the taps ({diamonds}).
async function play(page, origin, taps) {
  await page.navigate(origin + "/index.html");
  // From the menu to the new-player offer; the welcome-back panel (what the tree earned
  // while the player was away) may come first, and takes a tap on COLLECT.
  const until = Date.now() + 60000;
  for (;;) {
    if (red(await pixel(page, OFFER_CLOSE_RED))) break;
    if (cream(await pixel(page, WELCOME_PANEL)) && green(await pixel(page, COLLECT_GREEN))) {
      await tap(page, COLLECT);
    } else if (green(await pixel(page, PLAY_GREEN))) {
      await tap(page, PLAY);
    }
    if (Date.now() > until) await waitForPixel(page, OFFER_CLOSE_RED, red, "the new-player offer", 0);
    await sleep(300);
  }
  await sleep(300);  // the panel's entrance; a tap during it lands on nothing
  await tap(page, OFFER_CLOSE);
  await waitForPixel(page, OFFER_CLOSE_RED, (p) => !red(p), "the game once the offer closed");
  const start = storedNumber(await page.evaluate(READ_MEMORY), "diamond") || 0;
  let diamonds = start;
  for (let i = 0; i < taps; ++i) {
    await tap(page, TREE);
    const until = Date.now() + 20000;
    for (;;) {
      const now = storedNumber(await page.evaluate(READ_MEMORY), "diamond") || 0;
      if (now > diamonds) { diamonds = now; break; }
      if (Date.now() > until) throw new Error("a tap on the tree paid nothing (diamonds " + diamonds + ")");
      await sleep(50);
    }
  }
  return {start, diamonds: await settledDiamonds(page)};
}

// Reads IndexedDB from a fresh tab of the page's origin that does not start the game.
async function storedInIndexedDb(browser, origin) {
  const reader = await browser.newPage(WIDTH, HEIGHT, 1);
  await reader.navigate(origin + "/licences/fonts-dejavu-core.txt");
  const files = await reader.evaluate(READ_INDEXEDDB);
  await reader.close();
  return files;
}

// rounds: {reloads, closes, kills}. Calls check(name, ok, detail) once per kind of ending.
async function run({origin, home, out, rounds, check}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "dg-chromium-saves-"));
  let browser = await Browser.launch({profile, home});
  const lost = {reload: [], close: [], kill: []};
  const done = {reload: 0, close: 0, kill: 0};
  const puts = [];
  const timePuts = "(() => { const store = Module.dgStore; window.dgPutMs = [];" +
      " for (const op of ['put', 'remove']) { const real = store[op];" +
      " store[op] = (...a) => { const t = performance.now(); return real(...a).then((r) => { window.dgPutMs.push(performance.now() - t); return r; }); }; } })()";
  let page = null;
  const openTab = async () => {
    page = await browser.newPage(WIDTH, HEIGHT, 1);
    // Times IndexedDB's writes (figures): installed before the page's own script runs.
    await page.send("Page.addScriptToEvaluateOnNewDocument",
                    {source: "var Module = {preRun: [() => " + timePuts + "]};"});
  };
  const collectPutTimes = async () => {
    const ms = await page.evaluate("window.dgPutMs || []").catch(() => []);
    puts.push(...ms);
  };
  try {
    await openTab();
    let before = 0;  // the diamonds kept at the last ending
    const starts = [];  // [kept, at the next start]
    const order = [];
    for (let i = 0; i < Math.max(rounds.reloads, rounds.closes, rounds.kills); ++i) {
      if (i < rounds.reloads) order.push("reload");
      if (i < rounds.closes) order.push("close");
      if (i < rounds.kills) order.push("kill");
    }
    for (const ending of order) {
      if (!page) await openTab();
      const {start, diamonds} = await play(page, origin, 2);
      if (done.reload + done.close + done.kill) starts.push([before, start]);
      if (!(diamonds >= start + 2)) throw new Error("two taps paid " + (diamonds - start) + " diamonds");
      await collectPutTimes();
      let kept;
      if (ending === "reload") {
        await page.reload();
        kept = storedNumber(await page.evaluate(READ_INDEXEDDB), "diamond");
      } else if (ending === "close") {
        // Alternately closed by the tab itself and by the browser.
        if (done.close % 2) await page.send("Page.close");
        else await page.close();
        page = null;
        kept = storedNumber(await storedInIndexedDb(browser, origin), "diamond");
      } else {
        await browser.kill();
        page = null;
        browser = await Browser.launch({profile, home});
        kept = storedNumber(await storedInIndexedDb(browser, origin), "diamond");
      }
      done[ending] += 1;
      if (kept !== diamonds) lost[ending].push(diamonds + " stored, " + kept + " kept");
      before = kept;
    }
    // The player plays on from what was kept: the next start begins there (the tree's
    // welcome-back pay may add to it).
    if (!page) await openTab();
    starts.push([before, (await play(page, origin, 0)).start]);
    const behind = starts.filter(([kept, start]) => start < kept);
    check("every start begins from the diamonds kept", behind.length === 0,
          behind.slice(0, 3).map(([kept, start]) => kept + " kept, " + start + " at the start").join("; "));
  } finally {
    await browser.close();
    removeProfile(profile);
  }
  const names = {reload: "reloads", close: "closed tabs", kill: "browser kills"};
  for (const ending of ["reload", "close", "kill"]) {
    if (!done[ending]) continue;
    check(`the live page keeps every tap through ${done[ending]} ${names[ending]}`,
          lost[ending].length === 0, lost[ending].slice(0, 3).join("; "));
  }
  puts.sort((a, b) => a - b);
  if (puts.length) {
    console.log("figures: " + puts.length + " IndexedDB writes and deletions of the save, median " +
                puts[Math.floor(puts.length / 2)].toFixed(1) + " ms, slowest " + puts[puts.length - 1].toFixed(1) + " ms");
  }
}

module.exports = {run};
