// A small client of Chromium's DevTools protocol, for the page's tests: starts Debian's
// chromium headless on a private profile, opens pages, evaluates script in them, collects
// their console and takes screenshots. Node's own WebSocket (node 20: run with
// --experimental-websocket); nothing from outside Debian.
"use strict";
const {spawn} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const CHROMIUM = process.env.DG_CHROMIUM || "/usr/bin/chromium";

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

class Page {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.waiting = new Map();
    this.console = [];
    this.listeners = [];
    socket.addEventListener("message", (event) => {
      const message = JSON.parse(event.data);
      if (message.id && this.waiting.has(message.id)) {
        const {resolve, reject} = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) reject(new Error(message.error.message));
        else resolve(message.result);
        return;
      }
      if (message.method === "Runtime.consoleAPICalled") {
        const text = message.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" ");
        this.console.push(text);
        if (process.env.DG_WEB_VERBOSE) console.log("  page: " + text);
      } else if (message.method === "Runtime.exceptionThrown") {
        const d = message.params.exceptionDetails;
        this.console.push("exception: " + (d.exception && d.exception.description || d.text));
      }
      for (const l of this.listeners) l(message);
    });
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({id, method, params}));
    return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject}));
  }

  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error("page: " + (r.exceptionDetails.exception && r.exceptionDetails.exception.description || r.exceptionDetails.text));
    return r.result.value;
  }

  // Polls `expression` until it is truthy; fails after `limitMs` (a guard against a hung
  // page, never a measurement).
  async waitFor(expression, limitMs, what) {
    const until = Date.now() + limitMs;
    for (;;) {
      const value = await this.evaluate(expression).catch(() => undefined);
      if (value) return value;
      if (Date.now() > until) throw new Error("the page never showed " + (what || expression));
      await sleep(50);
    }
  }

  // Resolves with the first console line (seen so far or later) that matches `pattern`;
  // fails after `limitMs` (a guard against a hung page).
  async waitForConsole(pattern, limitMs) {
    const until = Date.now() + limitMs;
    for (;;) {
      const line = this.console.find((l) => pattern.test(l));
      if (line) return line;
      if (Date.now() > until) throw new Error("the page never logged " + pattern);
      await sleep(50);
    }
  }

  // Sends `method` and resolves once the page it leads to has loaded.
  async load(method, params) {
    const loaded = new Promise((resolve) => {
      const l = (m) => {
        if (m.method === "Page.loadEventFired") {
          this.listeners = this.listeners.filter((x) => x !== l);
          resolve();
        }
      };
      this.listeners.push(l);
    });
    await this.send(method, params);
    await loaded;
  }

  navigate(url) { return this.load("Page.navigate", {url}); }
  reload() { return this.load("Page.reload", {ignoreCache: false}); }

  async screenshot(file) {
    const r = await this.send("Page.captureScreenshot", {format: "png"});
    fs.writeFileSync(file, Buffer.from(r.data, "base64"));
  }

  close() { this.socket.close(); }
}

class Browser {
  static async launch(extraArgs = []) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "dg-chromium-"));
    const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
                  "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                  "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1", "--user-data-dir=" + profile,
                  ...extraArgs, "about:blank"];
    const child = spawn(CHROMIUM, args, {stdio: ["ignore", "ignore", "pipe"]});
    child.stderr.on("data", () => {});
    const portFile = path.join(profile, "DevToolsActivePort");
    for (let i = 0; i < 600 && !fs.existsSync(portFile); ++i) await sleep(50);
    if (!fs.existsSync(portFile)) {
      child.kill();
      throw new Error("chromium did not start (" + CHROMIUM + ")");
    }
    const port = Number(fs.readFileSync(portFile, "utf8").split("\n")[0]);
    return new Browser(child, profile, port);
  }

  constructor(child, profile, port) {
    this.child = child;
    this.profile = profile;
    this.port = port;
  }

  async newPage(width, height, scale) {
    const r = await fetch(`http://127.0.0.1:${this.port}/json/new?about:blank`, {method: "PUT"});
    const target = await r.json();
    const socket = new WebSocket(target.webSocketDebuggerUrl);
    await new Promise((resolve, reject) => {
      socket.addEventListener("open", resolve, {once: true});
      socket.addEventListener("error", () => reject(new Error("cannot reach the page's DevTools socket")), {once: true});
    });
    const page = new Page(socket);
    await page.send("Runtime.enable");
    await page.send("Page.enable");
    await page.send("Emulation.setDeviceMetricsOverride",
                    {width, height, deviceScaleFactor: scale || 1, mobile: true});
    await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 1});
    return page;
  }

  close() {
    this.child.kill();
    try { fs.rmSync(this.profile, {recursive: true, force: true}); } catch (e) { /* a profile left in /tmp is harmless */ }
  }
}

module.exports = {Browser, sleep};
