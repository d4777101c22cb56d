// Headless Chromium driven through its debugging protocol, with nothing but node's own WebSocket
// (node --experimental-websocket). WebGL 2 comes from SwiftShader, so no GPU is needed.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const STALL_SECONDS = 300;

export async function launchChromium({ width = 540, height = 960 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'haulstrap-chromium-'));
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  const asRoot = typeof process.geteuid === 'function' && process.geteuid() === 0;
  const proc = spawn('chromium', [
    '--headless=new', ...(asRoot ? ['--no-sandbox'] : []), '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
    '--no-first-run', '--no-default-browser-check', '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
    '--autoplay-policy=document-user-activation-required', 'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe'] });
  const wsUrl = await new Promise((ok, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error('chromium did not open its debugging port:\n' + text)), 300000);
    proc.stderr.on('data', (chunk) => {
      text += chunk;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (m) { clearTimeout(timer); ok(m[1]); }
    });
    proc.on('exit', (code) => { clearTimeout(timer); fail(new Error(`chromium exited (${code}):\n${text}`)); });
  });
  const browser = new Cdp(await openSocket(wsUrl));
  browser.close = async () => {
    try { await browser.send('Browser.close'); } catch { /* already gone */ }
    await new Promise((ok) => { if (proc.exitCode !== null) ok(); else { proc.once('exit', ok); setTimeout(() => { proc.kill('SIGKILL'); ok(); }, 5000); } });
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

function openSocket(url) {
  return new Promise((ok, fail) => {
    const ws = new WebSocket(url);
    ws.onopen = () => ok(ws);
    ws.onerror = (e) => fail(new Error('cannot connect to chromium: ' + (e.message || url)));
  });
}

// One connection; commands to a page go through its session (flat sessions).
class Cdp {
  constructor(ws) {
    this.ws = ws;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    ws.onmessage = (msg) => {
      const m = JSON.parse(msg.data);
      if (m.id && this.pending.has(m.id)) {
        const { ok, fail, method } = this.pending.get(m.id);
        this.pending.delete(m.id);
        if (m.error) fail(new Error(`${method}: ${m.error.message}`)); else ok(m.result);
      } else if (m.method) {
        for (const l of this.listeners) l(m);
      }
    };
  }
  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
    return new Promise((ok, fail) => this.pending.set(id, { ok, fail, method }));
  }
  on(listener) { this.listeners.push(listener); }

  // A page in a fresh browser context (its own empty storage).
  async newPage(width, height) {
    const { browserContextId } = await this.send('Target.createBrowserContext');
    return this.pageIn(browserContextId, width, height);
  }
  async pageIn(browserContextId, width = 540, height = 960) {
    // A page of the browser's own profile (no context given) opens in its window, at its size.
    const { targetId } = await this.send('Target.createTarget', browserContextId ? { url: 'about:blank', browserContextId, width, height } : { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, browserContextId, targetId);
    // Frames the page has drawn, for waits measured in frames rather than in seconds.
    await page.send('Page.addScriptToEvaluateOnNewDocument', {
      source: 'window.haulFrames = 0; (function tick() { window.haulFrames++; requestAnimationFrame(tick); })();',
    });
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    return page;
  }
}

// A page whose console lines are collected in order, each with the time it arrived.
class Page {
  constructor(cdp, sessionId, browserContextId, targetId) {
    Object.assign(this, { cdp, sessionId, browserContextId, targetId });
    this.lines = [];
    this.waiters = [];
    cdp.on((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        const text = m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
        this.push({ type: m.params.type, text, at: performance.now() });
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        this.push({ type: 'exception', text: (d.exception && d.exception.description) || d.text, at: performance.now() });
      }
    });
  }
  send(method, params = {}) { return this.cdp.send(method, params, this.sessionId); }
  // Closes the page with its browser context (its game stops drawing).
  async close() { await this.cdp.send('Target.disposeBrowserContext', { browserContextId: this.browserContextId }); }
  push(line) {
    this.lines.push(line);
    if (process.env.HAUL_BROWSER_VERBOSE) console.log(`  [page ${line.type}] ${line.text}`);
    this.waiters = this.waiters.filter((w) => !(w.test(line) && (w.ok(line), true)));
  }
  // The first line from index `from` on that passes `test`. Waits are counted in the page's drawn
  // frames, not in seconds, so a slow machine only makes them longer: it fails when `frames` frames
  // pass without the line, or when the page draws nothing for STALL_SECONDS.
  async waitFor(test, frames, what, from = 0) {
    let start = null, last = null, lastChange = performance.now();
    for (;;) {
      const seen = this.lines.slice(from).find(test);
      if (seen) return seen;
      const now = await this.frameCount();
      if (start === null || now < start) start = now;  // a navigation starts the count again
      if (now !== last) { last = now; lastChange = performance.now(); }
      const why = now - start > frames ? `${frames} frames passed`
        : performance.now() - lastChange > STALL_SECONDS * 1000 ? `the page drew nothing for ${STALL_SECONDS} s` : null;
      if (why) {
        throw new Error(`${why} waiting for ${what}; last lines:\n` +
          this.lines.slice(-15).map((l) => `  ${l.type}: ${l.text}`).join('\n'));
      }
      await new Promise((ok) => setTimeout(ok, 250));
    }
  }
  async frameCount() {
    try { return await this.evaluate('window.haulFrames || 0'); } catch { return -1; }
  }
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  }
  async navigate(url) {
    this.lines = [];
    await this.send('Page.navigate', { url });
  }
  // The page as shown; `scale` below 1 makes a smaller picture of a high-density screen.
  async screenshot(scale = 1) {
    const params = { format: 'png' };
    if (scale !== 1) {
      const { cssVisualViewport: v } = await this.send('Page.getLayoutMetrics');
      params.clip = { x: v.pageX, y: v.pageY, width: v.clientWidth, height: v.clientHeight, scale };
    }
    const { data } = await this.send('Page.captureScreenshot', params);
    return Buffer.from(data, 'base64');
  }
  mouse(type, x, y, buttons = 0) {
    return this.send('Input.dispatchMouseEvent', {
      type, x, y, buttons, clickCount: type === 'mouseMoved' ? 0 : 1,
      button: type === 'mouseMoved' && !buttons ? 'none' : 'left',
    });
  }
  touch(type, x, y) {
    return this.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  }
  // Hides the page as a phone does when another tab or app comes to the front: a blank tab of the
  // same context is opened in front of it. show() brings the page back and closes that tab.
  async hide() {
    const { targetId } = await this.cdp.send('Target.createTarget', { url: 'about:blank', browserContextId: this.browserContextId, newWindow: false });
    this.coverId = targetId;
    await this.cdp.send('Target.activateTarget', { targetId });
  }
  async show() {
    await this.cdp.send('Target.activateTarget', { targetId: this.targetId });
    if (this.coverId) await this.cdp.send('Target.closeTarget', { targetId: this.coverId });
    this.coverId = null;
  }
  // Resolves after the page has drawn another frame.
  nextFrame() { return this.evaluate('new Promise((ok) => requestAnimationFrame(() => ok(true)))'); }
}
