// A small client of Chromium's DevTools protocol, for the page's tests: starts Debian's
// chromium headless on a private profile, opens tabs, evaluates script in them, collects
// their console, takes screenshots, closes tabs and kills the browser. It speaks over the
// browser's DevTools pipe (--remote-debugging-pipe: file descriptors 3 and 4, one JSON
// message per NUL-ended chunk), so any packaged node will do (Debian 12's node 18 has no
// WebSocket); nothing from outside Debian.
"use strict";
const {spawn} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const CHROMIUM = process.env.DG_CHROMIUM || "/usr/bin/chromium";

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// A browser's helper processes may still be writing as it ends; a profile left in /tmp is
// harmless.
function removeProfile(dir) {
  try { fs.rmSync(dir, {recursive: true, force: true, maxRetries: 10, retryDelay: 100}); } catch (e) { /* left */ }
}

// One tab: the browser's connection, addressed to the tab's session.
class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    this.listeners = [];
  }

  // An event of this tab's session.
  onEvent(message) {
    if (message.method === "Runtime.consoleAPICalled") {
      const text = message.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" ");
      this.console.push(text);
      if (process.env.DG_WEB_VERBOSE) console.log("  page: " + text);
    } else if (message.method === "Runtime.exceptionThrown") {
      const d = message.params.exceptionDetails;
      this.console.push("exception: " + (d.exception && d.exception.description || d.text));
    }
    for (const l of this.listeners) l(message);
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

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

  // Closes the tab the way a player closes it (no unload handler can hold it open).
  close() { return this.browser.send("Target.closeTarget", {targetId: this.targetId}); }
}

class Browser {
  // Starts chromium on `profile` (a fresh one when none is given) with HOME at `home` (where
  // chromium finds the certificate authorities it trusts, ~/.pki/nssdb).
  static async launch({profile, home, args = []} = {}) {
    const own = !profile;
    if (own) profile = fs.mkdtempSync(path.join(os.tmpdir(), "dg-chromium-"));
    const flags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
                   "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                   "--remote-debugging-pipe", "--user-data-dir=" + profile, ...args, "about:blank"];
    const env = Object.assign({}, process.env, home ? {HOME: home} : {});
    // A process group of its own, so a kill ends the whole browser (its renderers too).
    const child = spawn(CHROMIUM, flags, {stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], env, detached: true});
    child.stderr.on("data", () => {});
    const browser = new Browser(child, profile, own);
    await browser.send("Target.setDiscoverTargets", {discover: true});
    return browser;
  }

  constructor(child, profile, ownProfile) {
    this.child = child;
    this.profile = profile;
    this.ownProfile = ownProfile;
    this.nextId = 1;
    this.waiting = new Map();
    this.pages = new Map();  // by session
    this.exited = new Promise((resolve) => child.once("exit", resolve));
    this.input = child.stdio[3];
    let pending = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      for (let end = pending.indexOf(0); end >= 0; end = pending.indexOf(0)) {
        const message = JSON.parse(pending.subarray(0, end).toString("utf8"));
        pending = pending.subarray(end + 1);
        this.dispatch(message);
      }
    });
    this.input.on("error", () => {});
    child.once("exit", () => {
      for (const {reject} of this.waiting.values()) reject(new Error("the browser has gone"));
      this.waiting.clear();
    });
  }

  dispatch(message) {
    if (message.id && this.waiting.has(message.id)) {
      const {resolve, reject} = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) reject(new Error(message.error.message));
      else resolve(message.result);
      return;
    }
    const page = message.sessionId && this.pages.get(message.sessionId);
    if (page) page.onEvent(message);
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      if (this.child.exitCode !== null || this.child.signalCode !== null) {
        reject(new Error("the browser has gone"));
        return;
      }
      this.waiting.set(id, {resolve, reject});
      this.input.write(JSON.stringify(message) + "\0");
    });
  }

  // A new tab, at a phone's size with touch.
  async newPage(width, height, scale) {
    const {targetId} = await this.send("Target.createTarget", {url: "about:blank"});
    const {sessionId} = await this.send("Target.attachToTarget", {targetId, flatten: true});
    const page = new Page(this, targetId, sessionId);
    this.pages.set(sessionId, page);
    await page.send("Runtime.enable");
    await page.send("Page.enable");
    await page.send("Emulation.setDeviceMetricsOverride",
                    {width, height, deviceScaleFactor: scale || 1, mobile: true});
    await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 1});
    return page;
  }

  // Ends the browser process at once (SIGKILL), as a phone's system ends a browser: the
  // profile stays for the next launch.
  async kill() {
    try { process.kill(-this.child.pid, "SIGKILL"); } catch (e) { /* already gone */ }
    await this.exited;
  }

  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill();
      await this.exited;
    }
    if (this.ownProfile) removeProfile(this.profile);
  }
}

module.exports = {Browser, sleep, removeProfile};
