// How the page starts, in a browser of its own (fresh profile, nothing cached):
//   - the loading screen is the page's own HTML, up before the program has arrived, with
//     the bytes received of the total, and gone at the first frame; a download that fails
//     says so on it;
//   - the first visit downloads the page once (the service worker installs from the
//     page's own responses), each program file as the build compressed it, and none of
//     the faces that wait for a text needing them; the second start downloads none of the
//     program's files (the server is asked only whether the small ones changed).
// The bytes come from the page server's access lines (DG_WEB_SERVE_LOG). Figures on a
// throttled link (10 Mbit/s, 50 ms) are printed, not checked.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const {Browser, sleep} = require("./cdp.js");

const PROGRAM = /\/diamondgrove\.[0-9a-f]{12}\.(js|wasm|data)$/;

// The answers the page server logged since `from` (a line count): [{path, status, bytes, coding}].
function answers(log, from) {
  return fs.readFileSync(log, "utf8").split("\n").slice(from).map((l) => /^GET (\S+) (\d+) (\d+) (\S+)$/.exec(l))
    .filter(Boolean).map((m) => ({path: m[1].split("?")[0], status: Number(m[2]), bytes: Number(m[3]), coding: m[4]}));
}
// The size of the build's copy of `name` in `coding`, or -1.
function copySize(www, name, coding) {
  const suffix = {br: ".br", gzip: ".gz"}[coding];
  const file = suffix && path.join(www, name.replace(/^\//, "") + suffix);
  return file && fs.existsSync(file) ? fs.statSync(file).size : -1;
}
const lines = (log) => fs.readFileSync(log, "utf8").split("\n").length - 1;
const sum = (list) => list.reduce((n, a) => n + a.bytes, 0);
const kib = (n) => (n / 1024).toFixed(1) + " KiB";
const mib = (n) => (n / 1048576).toFixed(2) + " MiB";

async function run({origin, home, out, log, www, check}) {
  const browser = await Browser.launch({home});
  try {
    const page = await browser.newPage(540, 960, 1);
    await page.send("Network.enable");

    // A download that fails: the loading screen says so, plainly, and offers to try again.
    // (All three blocked: a download left running would finish into the first visit's figures.)
    await page.send("Network.setBlockedURLs", {urls: ["*/diamondgrove.*.wasm", "*/diamondgrove.*.data", "*/diamondgrove.*.js"]});
    await page.navigate(origin + "/index.html?scene=1");
    const said = await page.waitFor("document.getElementById('loading').className === 'failed' && " +
                                    "document.querySelector('#loading .problem').textContent", 30000, "the download's failure")
      .catch(() => "");
    check("a failed download is said on the loading screen", /could not be downloaded/.test(said), said);
    await page.send("Network.setBlockedURLs", {urls: []});
    await page.send("Network.clearBrowserCache");  // the failed start's files: a first visit has none
    const before = lines(log);

    // The first visit, on a throttled link: the loading screen from the HTML, the bar moving.
    await page.send("Network.emulateNetworkConditions",
                    {offline: false, latency: 50, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8});
    await page.navigate(origin + "/index.html");
    const early = await page.evaluate(`(() => { const l = document.getElementById("loading");
      return {shown: getComputedStyle(l).display !== "none", title: l.querySelector("h1").textContent}; })()`);
    const moving = await page.waitFor("/^[0-9.]+ MB of [0-9.]+ MB$/.test(document.querySelector('#loading .bytes').textContent) && " +
                                      "parseFloat(document.querySelector('#loading .bytes').textContent) >= 1 && " +
                                      "document.querySelector('#loading .bytes').textContent", 60000, "the bytes received");
    await page.screenshot(path.join(out, "loading.png"));
    await page.waitFor("window.dgFirstFrameMs", 120000, "a first frame");
    const after = await page.evaluate(`(() => { const nav = performance.getEntriesByType("navigation")[0];
      const paint = performance.getEntriesByType("paint").find((p) => p.name === "first-contentful-paint");
      return {gone: getComputedStyle(document.getElementById("loading")).display === "none",
              html: nav.responseStart, painted: paint ? paint.startTime : -1, frame: window.dgFirstFrameMs}; })()`);
    check("the loading screen is up from the page's HTML, with the bytes received, until the first frame",
          early.shown && /DIAMOND GROVE/.test(early.title) && !!moving && after.gone, JSON.stringify([early, moving]));
    console.log("figures: on 10 Mbit/s with 50 ms latency, the loading screen painted " +
                Math.round(after.painted - after.html) + " ms after the HTML's first byte; the first frame " +
                Math.round(after.frame) + " ms after navigation");
    await page.send("Network.emulateNetworkConditions", {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await page.waitFor("navigator.serviceWorker.controller && navigator.serviceWorker.controller.state === 'activated'",
                       60000, "its service worker in control");
    await sleep(500);  // the worker's background refresh of the page's small files
    const first = answers(log, before);
    const pageBytes = sum(first.filter((a) => PROGRAM.test(a.path) || /index\.html$|^\/$/.test(a.path)));
    const programFetches = first.filter((a) => PROGRAM.test(a.path) && a.status === 200).map((a) => a.path);
    check("the first visit downloads each of the program's files once",
          programFetches.length === 3 && new Set(programFetches).size === 3, programFetches.join(", "));
    const programAnswers = first.filter((a) => PROGRAM.test(a.path) && a.status === 200);
    check("each program file comes as the build compressed it",
          programAnswers.length === 3 && programAnswers.every((a) => a.bytes === copySize(www, a.path, a.coding)),
          programAnswers.map((a) => a.path + " " + a.coding + " " + a.bytes).join(", "));
    const faces = first.filter((a) => /\/fonts\//.test(a.path));
    check("an English first visit downloads none of the faces that wait for their texts", faces.length === 0,
          faces.map((a) => a.path).join(", "));

    // The second start (on the same throttled link).
    await page.send("Network.emulateNetworkConditions",
                    {offline: false, latency: 50, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8});
    const again = lines(log);
    await page.reload();
    const secondFrame = await page.waitFor("window.dgFirstFrameMs", 60000, "a first frame");
    await page.send("Network.emulateNetworkConditions", {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await sleep(500);
    const second = answers(log, again);
    const downloaded = second.filter((a) => a.status === 200 && PROGRAM.test(a.path));
    check("the second start downloads none of the program's files", downloaded.length === 0,
          downloaded.map((a) => a.path).join(", "));
    console.log("figures: first visit " + mib(sum(first)) + " in " + first.length + " answers (the page " +
                mib(pageBytes) + "); second start " + kib(sum(second)) + " in " + second.length + " answers (" +
                second.filter((a) => a.status === 304).length + " not modified), its first frame " +
                Math.round(secondFrame) + " ms after navigation on the throttled link");
    await page.close();
  } finally {
    await browser.close();
  }
}

module.exports = {run};
