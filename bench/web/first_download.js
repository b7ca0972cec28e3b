// The page's first visit, measured: what a new player downloads before the first frame and
// how long that frame takes on a 10 Mbit/s link with 50 ms latency (DevTools network
// emulation in Debian's chromium, headless, over its DevTools pipe). Each run is a browser
// with a fresh profile (nothing cached, no service worker); figures are printed as
// min / median / max over the runs. Started by `scripts/web bench-download [RUNS]`, which
// serves the page and the account server on loopback ports (tests/web/run).
//   DG_WEB_HOME=DIR DG_WEB_SERVE_LOG=FILE node first_download.js ORIGIN WWW [RUNS]
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const {Browser} = require("../../tests/web/cdp.js");

const [origin, www, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const log = process.env.DG_WEB_SERVE_LOG;
const MiB = 1048576;

// The page server's answers since line `from`: [{path, status, bytes, coding}].
function answers(from) {
  return fs.readFileSync(log, "utf8").split("\n").slice(from).map((l) => /^GET (\S+) (\d+) (\d+) (\S+)$/.exec(l))
    .filter(Boolean).map((m) => ({path: m[1].split("?")[0], status: Number(m[2]), bytes: Number(m[3]), coding: m[4]}));
}
const lineCount = () => fs.readFileSync(log, "utf8").split("\n").length - 1;
const spread = (values, unit) => {
  const s = [...values].sort((a, b) => a - b);
  return [s[0], s[Math.floor(s.length / 2)], s[s.length - 1]].map(unit).join(" / ");
};
const kindOf = (p) => (/\.wasm$/.test(p) ? "wasm" : /\.data$/.test(p) ? "data" : /diamondgrove\.[0-9a-f]+\.js$/.test(p) ? "js"
  : /\/fonts\//.test(p) ? "faces" : /index\.html$|^\/$/.test(p) ? "html" : "other");

// The sizes on disk of the page's program in each form the build made.
function sizes() {
  const out = {};
  for (const name of fs.readdirSync(www)) {
    const m = /^diamondgrove\.[0-9a-f]{12}\.(js|wasm|data)$/.exec(name);
    if (!m) continue;
    out[m[1]] = {plain: fs.statSync(path.join(www, name)).size};
    for (const [coding, suffix] of [["br", ".br"], ["gzip", ".gz"]]) {
      const f = path.join(www, name + suffix);
      if (fs.existsSync(f)) out[m[1]][coding] = fs.statSync(f).size;
    }
  }
  return out;
}

(async () => {
  const frames = [], transferred = [], arrived = [], marks = [];
  let last = null;
  for (let run = 0; run < runs; ++run) {
    const browser = await Browser.launch({home: process.env.DG_WEB_HOME});
    try {
      const page = await browser.newPage(540, 960, 1);
      await page.send("Network.enable");
      await page.send("Network.emulateNetworkConditions",
                      {offline: false, latency: 50, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8});
      const from = lineCount();
      await page.navigate(origin + "/index.html");
      const frame = await page.waitFor("window.dgFirstFrameMs", 120000, "a first frame");
      frames.push(frame);
      marks.push(await page.evaluate(`Object.fromEntries(performance.getEntriesByType("mark").map((m) => [m.name, m.startTime]))`));
      // When the program's last byte arrived: the rest of the first frame's time is its start.
      arrived.push(await page.evaluate(`Math.max(...performance.getEntriesByType("resource")
        .filter((r) => /diamondgrove\\.[0-9a-f]+\\.(js|wasm|data)$/.test(r.name)).map((r) => r.responseEnd))`));
      const got = answers(from);
      last = got;
      transferred.push(got.reduce((n, a) => n + a.bytes, 0));
    } finally {
      await browser.close();
    }
  }
  const byKind = {};
  for (const a of last) {
    const k = kindOf(a.path);
    byKind[k] = byKind[k] || {bytes: 0, codings: new Set()};
    byKind[k].bytes += a.bytes;
    byKind[k].codings.add(a.coding);
  }
  console.log("first visit on 10 Mbit/s, 50 ms latency, " + runs + " runs (min / median / max):");
  console.log("  first frame after navigation: " + spread(frames, (v) => Math.round(v) + " ms"));
  console.log("  the program's last byte:      " + spread(arrived, (v) => Math.round(v) + " ms"));
  console.log("  from there to the first frame: " + spread(frames.map((f, i) => f - arrived[i]), (v) => Math.round(v) + " ms"));
  for (const [name, what] of [["dg-downloaded", "all downloaded"], ["dg-program-running", "the program's script running"],
                              ["dg-files-ready", "its files ready (settings, store)"], ["dg-main", "the game's main"]]) {
    if (marks.every((m) => m[name] !== undefined)) {
      console.log("  " + (what + ":").padEnd(35) + spread(marks.map((m) => m[name]), (v) => Math.round(v) + " ms"));
    }
  }
  console.log("  bytes received before it:     " + spread(transferred, (v) => (v / MiB).toFixed(2) + " MiB"));
  console.log("  by file (last run, as sent):  " + Object.entries(byKind).map(([k, v]) =>
    k + " " + (v.bytes / 1024).toFixed(0) + " KiB (" + [...v.codings].join(", ") + ")").join("; "));
  const s = sizes();
  const total = (coding) => Object.values(s).reduce((n, f) => n + (f[coding] || 0), 0);
  console.log("  the program on disk: " + Object.entries(s).map(([k, f]) => k + " " + (f.plain / MiB).toFixed(2) +
    " MiB, gzip " + ((f.gzip || 0) / MiB).toFixed(2) + ", brotli " + ((f.br || 0) / MiB).toFixed(2)).join("; "));
  console.log("  in all: " + (total("plain") / MiB).toFixed(2) + " MiB, gzip " + (total("gzip") / MiB).toFixed(2) +
              " MiB, brotli " + (total("br") / MiB).toFixed(2) + " MiB");
})().catch((e) => {
  console.error("bench-download: " + e.message);
  process.exit(1);
});
