// The browser build in headless Chromium, from a local server:
//  1. the built-in player wins levels 1-3 and the console trace has the same level_state sequence
//     as a headless run of the native game with the same switches;
//  2. the built-in player's record is its own: a reload of the same kind of run keeps it
//     (IndexedDB), the player's own page still opens on level 1, and the page is installable;
//  3. a real mouse drag (the debugging protocol's Input.dispatchMouseEvent) straps level 1 and a
//     click on start wins it, and the first click lets sound start; a touch drag fastens the strap
//     too; a landscape page gets a portrait canvas;
//  4. an input script from the server (?script=) plays level 1 as headless; a missing one is named;
//  5. like an app on a phone: after one visit the second starts from the service worker's cache
//     (a few KB from the server), a new build replaces that cache whole, and with the server gone
//     level 1 is played to Won by touch; a hidden page draws nothing and holds the game's clock;
//     a run of the built-in player leaves the player's record as it was;
//  6. on phone screens (360x800, 390x844, 412x915 at 3x, with a notch) every clip and buckle of
//     every level's lobby is 16 CSS px or more inside the safe area;
//  7. the server sends what a static host should (caching headers, ETag revalidation, the .wasm
//     type); words for people: no WebGL 2 gets a plain page before any download, a bad URL parameter is
//     named with what it takes, ?help lists them, loading shows one bar with a percentage.
// It prints the start-up times, first-visit bytes and frame times it saw, and keeps screenshots
// in --out.
//   node --experimental-websocket browser/browser-test.mjs --native build/release/haulstrap
//        [--web build/web] [--out build/web-test] [--levels 3] [--only PART,...]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const opts = { web: join(ROOT, 'build/web'), out: join(ROOT, 'build/web-test'), levels: '3', native: '', only: '' };
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const LEVELS = Number(opts.levels);
// Waits in drawn frames (a level with its loading and end screen is about 700).
const LEVEL_FRAMES = 3000;
const START_FRAMES = 600;

// Everything said is also kept in <out>/report.txt.
mkdirSync(opts.out, { recursive: true });
const report = [];
const say = (text) => { console.log(text); report.push(text); };
let failures = 0;
const check = (ok, what) => {
  say(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
};

const traceOf = (lines) => lines.filter((l) => l.type === 'debug' && l.text.startsWith('{'))
  .map((l) => { try { return { ...JSON.parse(l.text), at: l.at }; } catch { return null; } }).filter(Boolean);
const states = (events) => events.filter((e) => e.event === 'level_state').map((e) => `${e.level}:${e.state}`);

// The same run headless: its level_state sequence and the level its saved record names.
function headlessRun(args, script) {
  const dir = mkdtempSync(join(tmpdir(), 'haulstrap-headless-'));
  try {
    if (script) writeFileSync(join(dir, 'script.jsonl'), script);
    execFileSync(opts.native, ['--headless', ...args, ...(script ? ['--script', join(dir, 'script.jsonl')] : []),
      '--data-dir', join(dir, 'data'), '--trace', join(dir, 'trace.jsonl')], { stdio: ['ignore', 'ignore', 'pipe'] });
    const events = readFileSync(join(dir, 'trace.jsonl'), 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
    const prefs = JSON.parse(readFileSync(join(dir, 'data/prefs.json'), 'utf8'));
    return { states: states(events), savedLevel: JSON.parse(prefs.GameData).Level };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const isState = (level, state) => (l) => l.type === 'debug' && l.text.includes('"event":"level_state"') &&
  l.text.includes(`"state":"${state}"`) && (level === undefined || l.text.includes(`"level":${level},`));
const ended = (l) => l.text.includes('The game has ended');

async function builtInPlayer(page, url) {
  const t0 = performance.now();
  await page.navigate(`${url}?bot=strap&levels=${LEVELS}&seed=1`);
  const ready = await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready');
  const startSeconds = (ready.at - t0) / 1000;
  await page.waitFor(ended, LEVEL_FRAMES * LEVELS, `the end of level ${LEVELS}`);
  const events = traceOf(page.lines);
  const headless = headlessRun(['--bot', 'strap', '--levels-played', String(LEVELS), '--seed', '1']), expected = headless.states;
  const got = states(events);
  check(JSON.stringify(got) === JSON.stringify(expected),
    `built-in player: the level_state sequence matches headless (${got.length} states)` +
    (JSON.stringify(got) === JSON.stringify(expected) ? '' : `\n     browser:  ${got.join(' ')}\n     headless: ${expected.join(' ')}`));
  for (let level = 1; level <= LEVELS; level++) check(got.includes(`${level}:Won`), `built-in player: level ${level} won`);
  // Frame time while playing: from level 1 Ready to the last line.
  const first = events.find((e) => e.event === 'level_state' && e.state === 'Ready');
  const last = events[events.length - 1];
  const frameMs = ((last.wall - first.wall) / (last.frame - first.frame)) * 1000;
  // The last save must have reached IndexedDB before the page goes away.
  const lastSave = page.lines.findLastIndex((l) => l.text.includes('"event":"save"'));
  await page.waitFor((l) => l.text.includes('Saved progress stored in the browser'), START_FRAMES, 'the saved progress to be stored', lastSave + 1);
  return { startSeconds, frameMs, savedLevel: headless.savedLevel };
}

// The record advances when a level's end screen is left: after the run it names the level the
// headless run saved (the last one won is still on its end screen), not level 1. A run by URL
// parameters keeps it in a store of its own: the same kind of run opens on it after a reload,
// the player's own page (no parameters) does not.
async function reloadKeepsLevel(page, url, savedLevel) {
  await page.navigate(`${url}?bot=idle`);
  const ready = await page.waitFor(isState(undefined, 'Ready'), START_FRAMES, 'a level to be Ready after the reload');
  const level = JSON.parse(ready.text).level;
  check(savedLevel > 1 && level === savedLevel, `reload: a built-in player's page opens on its saved level ${savedLevel} (got ${level})`);
  await page.navigate(url);
  const own = JSON.parse((await page.waitFor(isState(undefined, 'Ready'), START_FRAMES, 'the player\'s page to be Ready')).text).level;
  check(own === 1, `reload: the player's own page still opens on level 1 (got ${own})`);
}

// Canvas pixels of a scene object -> page coordinates, as the game itself reports it.
async function pagePoint(page, path) {
  const p = await page.evaluate(`(() => {
    const at = Module.ccall('haul_screen_point', 'string', ['string'], [${JSON.stringify(path)}]);
    if (!at) return null;
    const [x, y] = at.split(',').map(Number), c = Module.canvas, r = c.getBoundingClientRect();
    return { x: r.left + x * r.width / c.width, y: r.top + y * r.height / c.height };
  })()`);
  if (!p) throw new Error(`${path} is not on the screen`);
  return p;
}

// The page's audio contexts, recorded as they are made, so the test can see when sound may start.
const RECORD_AUDIO = `(() => { const Made = window.AudioContext; window.haulAudio = [];
  window.AudioContext = function (...a) { const c = new Made(...a); window.haulAudio.push(c); return c; };
  window.AudioContext.prototype = Made.prototype; })()`;
const audioStates = (page) => page.evaluate('window.haulAudio.map((c) => c.state).join(",")');

async function openLevelOne(page, url) {
  await page.navigate(url);
  await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready');
}

// The solution's first clip dragged onto its buckle with `pointer` ('mouse' or 'touch'), one step
// per drawn frame, as a hand would: up over the load in an arc, a moment's hold over the buckle,
// then let go.
async function dragFirstStrap(page, pointer) {
  for (let i = 0; i < 5; i++) await page.nextFrame();
  const level = JSON.parse(readFileSync(join(ROOT, 'assets/scenes/level01.json'), 'utf8'));
  const { clip, buckle } = level.solution[0];
  const from = await pagePoint(page, clip), to = await pagePoint(page, buckle);
  const lift = 40 * (await page.evaluate('Module.canvas.getBoundingClientRect().height')) / 960;
  const at = (k) => [from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k - lift * Math.sin(Math.PI * k)];
  const steps = 20;
  if (pointer === 'mouse') {
    await page.mouse('mouseMoved', from.x, from.y);
    await page.nextFrame();
    await page.mouse('mousePressed', from.x, from.y, 1);
  } else {
    await page.touch('touchStart', from.x, from.y);
  }
  await page.nextFrame();
  for (let i = 1; i <= steps; i++) {
    if (pointer === 'mouse') await page.mouse('mouseMoved', ...at(i / steps), 1);
    else await page.touch('touchMove', ...at(i / steps));
    await page.nextFrame();
  }
  for (let i = 0; i < 5; i++) await page.nextFrame();
  if (pointer === 'mouse') await page.mouse('mouseReleased', to.x, to.y, 1);
  else await page.touch('touchEnd');
  for (let i = 0; i < 10; i++) await page.nextFrame();
  return { clip, buckle };
}

// A buckle plays "BuckleUp" when it takes a clip in.
const buckled = (page) => traceOf(page.lines).some((e) => e.event === 'sound' && e.name === 'BuckleUp' && e.action === 'play');

async function mouseDragWinsLevelOne(page, url) {
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: RECORD_AUDIO });
  await openLevelOne(page, url);
  const before = await audioStates(page);
  const { clip, buckle } = await dragFirstStrap(page, 'mouse');
  const after = await audioStates(page);
  // The game opens its sound device with its first sound; the browser lets it play once the page
  // has had a tap (before one, a context stays suspended).
  check(!before.includes('running') && after.split(',').includes('running'),
    `sound: no WebAudio playing before the first tap, playing after it ("${before}" -> "${after}")`);
  const start = await pagePoint(page, 'startButton');
  await page.mouse('mouseMoved', start.x, start.y);
  await page.mouse('mousePressed', start.x, start.y, 1);
  await page.nextFrame();
  await page.mouse('mouseReleased', start.x, start.y, 1);
  const done = await page.waitFor((l) => isState(1, 'Won')(l) || isState(1, 'Lost')(l), LEVEL_FRAMES, 'the end of level 1');
  check(done.text.includes('"Won"'), `mouse drag of ${clip} onto ${buckle}, then start: level 1 ${JSON.parse(done.text).state}`);
  check(buckled(page), `mouse drag: ${buckle} took the clip in (its "BuckleUp" sound played)`);
}

// An input script fetched from the server (?script=) plays level 1 as it does headless; a script
// the server does not have stops the game before it starts, with the reason on the page.
const SCRIPT = '{"t":1,"drag":"Strap1/Clip","to":"Buckle1","over":0.5}\n{"t":2.5,"press":"startButton"}\n';
async function scriptedRun(page, url) {
  await page.navigate(`${url}?script=level1.jsonl&levels=1`);
  await page.waitFor(ended, LEVEL_FRAMES, 'the end of the scripted level 1');
  const got = states(traceOf(page.lines)), expected = headlessRun(['--levels-played', '1'], SCRIPT).states;
  check(JSON.stringify(got) === JSON.stringify(expected) && got.includes('1:Won'),
    `script from the server: level 1 ${got.at(-1)}, level_state sequence as headless` +
    (JSON.stringify(got) === JSON.stringify(expected) ? '' : `\n     browser:  ${got.join(' ')}\n     headless: ${expected.join(' ')}`));
  await page.navigate(`${url}?script=missing.jsonl`);
  await page.waitFor((l) => l.text.includes('haulstrap: --script'), START_FRAMES, 'the missing script to be reported');
  const shown = await page.evaluate("document.getElementById('status').textContent");
  check(shown.includes('URL parameter "script"'), `missing script: the page says why the game did not start, in URL words ("${shown.split('\n')[0]}")`);
}

// A finger: the same drag by touch fastens the strap.
async function touchDragStraps(page, url) {
  await openLevelOne(page, url);
  await dragFirstStrap(page, 'touch');
  check(buckled(page), `touch drag: the buckle took the clip in (${states(traceOf(page.lines)).join(' ')})`);
}

// A landscape page: the canvas takes the page's height in the portrait shape.
async function canvasFollowsPage(page) {
  await page.send('Emulation.setDeviceMetricsOverride', { width: 1000, height: 640, deviceScaleFactor: 1, mobile: false });
  for (let i = 0; i < 10; i++) await page.nextFrame();
  const r = await page.evaluate('(() => { const r = Module.canvas.getBoundingClientRect(); return [r.width, r.height, Module.canvas.width, Module.canvas.height]; })()');
  check(r[0] === 360 && r[1] === 640 && r[2] === 360 && r[3] === 640, `a 1000x640 page gets a 360x640 canvas (got ${r[0]}x${r[1]}, ${r[2]}x${r[3]} pixels)`);
}


const PHONES = [
  { width: 360, height: 800, insets: { top: 24, bottom: 0 } },
  { width: 390, height: 844, insets: { top: 47, bottom: 34 } },
  { width: 412, height: 915, insets: { top: 32, bottom: 16 } },
];
async function asPhone(page, phone) {
  await page.send('Emulation.setDeviceMetricsOverride', { width: phone.width, height: phone.height, deviceScaleFactor: 3, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 0, left: 0, right: 0, bottom: 0, ...phone.insets } });
}
const bytesSince = (log, from) => log.slice(from).reduce((sum, l) => sum + l.bytes, 0);
// At 1.5 pixels a CSS pixel: sharp enough to judge, small enough to keep.
const saveScreenshot = async (page, name) => {
  const file = join(opts.out, name);
  const ratio = await page.evaluate('devicePixelRatio');
  writeFileSync(file, await page.screenshot(Math.min(1, 1.5 / ratio)));
  say(`     screenshot: ${file}`);
};

// What the server tells browsers, as a static host should: the program's hashed files immutable,
// the rest revalidated against an ETag (304 with no body), .wasm as application/wasm.
async function serverHeaders(url) {
  const page = await (await fetch(url)).text();
  const { files: program, sizes } = JSON.parse(/var PROGRAM = (\{.*\});/.exec(page)[1]);
  const wasm = await fetch(new URL(program.wasm, url), { headers: { 'Accept-Encoding': 'gzip' } });
  // The gzip twin made when the page was staged unpacks to the program itself.
  const unpacked = await wasm.arrayBuffer();
  check(wasm.headers.get('content-type') === 'application/wasm' && /immutable/.test(wasm.headers.get('cache-control')),
    `server: ${program.wasm} as ${wasm.headers.get('content-type')}, "${wasm.headers.get('cache-control')}"`);
  check(wasm.headers.get('content-encoding') === 'gzip' && unpacked.byteLength === sizes.wasm,
    `server: ${program.wasm} gzipped, ${unpacked.byteLength} B unpacked (the program: ${sizes.wasm} B)`);
  for (const name of ['', 'sw.js', 'manifest.webmanifest']) {
    const first = await fetch(new URL(name, url));
    await first.arrayBuffer();
    const tag = first.headers.get('etag');
    const again = await fetch(new URL(name, url), { headers: { 'If-None-Match': tag } });
    const body = await again.arrayBuffer();
    check(first.headers.get('cache-control') === 'no-cache' && tag && again.status === 304 && body.byteLength === 0,
      `server: /${name} "${first.headers.get('cache-control')}" with an ETag, 304 when unchanged (got ${again.status})`);
  }
}

// After the first visit the service worker holds the build: the page can be installed.
async function installable(browser, url) {
  const page = await browser.pageIn(undefined, 390, 844);  // the browser's own profile, not a private one
  await page.navigate(url);
  await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready');
  await page.evaluate('navigator.serviceWorker.ready.then(() => true)');
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `installable: no installability errors (${JSON.stringify(installabilityErrors)})`);
  const manifest = await page.send('Page.getAppManifest');
  check(manifest.errors.length === 0 && /"short_name"/.test(manifest.data),
    `installable: the manifest parses without errors (${manifest.errors.map((e) => e.message).join('; ') || manifest.url})`);
  // The manifest as the browser read it, drawn on a page of its own for the screenshot.
  const parsed = JSON.parse(manifest.data);
  const icons = parsed.icons.map((i) => `<figure style="margin:0"><img src="${new URL(i.src, manifest.url)}" width="96" height="96" style="background:#fff3"><figcaption>${i.sizes} ${i.purpose || 'any'}</figcaption></figure>`).join('');
  const rows = ['name', 'short_name', 'start_url', 'display', 'orientation', 'theme_color', 'background_color']
    .map((k) => `<tr><th>${k}</th><td>${parsed[k]}</td></tr>`).join('');
  await page.navigate(`${url}manifest.webmanifest`);
  await page.evaluate(`document.documentElement.innerHTML = ${JSON.stringify(`<body style="font:16px sans-serif;background:#1d2733;color:#e8eef4;padding:16px">
    <h2 style="font-size:18px;word-break:break-all">App manifest ${manifest.url}</h2><p>installability errors: ${installabilityErrors.length ? JSON.stringify(installabilityErrors) : 'none'}</p>
    <table style="text-align:left">${rows}</table><div style="display:flex;flex-wrap:wrap;gap:12px;margin-top:16px">${icons}</div></body>`)}; new Promise((ok) => setTimeout(ok, 300))`);
  await saveScreenshot(page, 'manifest.png');
  await page.cdp.send('Target.closeTarget', { targetId: page.targetId });
}

// A phone's visits on a server of their own: cold, then warm from the service worker; a new build
// replacing the cache whole; then, the server gone, level 1 won by touch.
async function offlinePhone(browser) {
  const extra = {};
  const site = await serve(opts.web, 0, extra);
  const page = await browser.newPage(390, 844);
  await asPhone(page, PHONES[1]);
  let t0 = performance.now();
  await page.navigate(site.url);
  const cold = (await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready (first visit)')).at - t0;
  const firstVisit = [...site.log];
  await page.evaluate('navigator.serviceWorker.ready.then(() => true)');
  const from = site.log.length;
  t0 = performance.now();
  await page.navigate(site.url);
  const warm = (await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready (second visit)')).at - t0;
  for (let i = 0; i < 10; i++) await page.nextFrame();
  const repeat = bytesSince(site.log, from);
  check(repeat < 20 * 1024, `repeat visit: ${repeat} B from the server (${site.log.slice(from).map((l) => `${l.status} ${l.path}`).join(', ') || 'no requests'})`);
  say(`figures: first visit ${bytesSince(firstVisit, 0)} B from the server:\n` +
    firstVisit.filter((l) => l.bytes).map((l) => `       ${String(l.bytes).padStart(8)} B  ${l.path}`).join('\n'));
  say(`figures: load to level 1 Ready at 390x844 3x: cold ${(cold / 1000).toFixed(2)} s, warm ${(warm / 1000).toFixed(2)} s`);

  // A new build: a service worker of another version takes over and leaves one cache, its own.
  const worker = readFileSync(join(opts.web, 'sw.js'), 'utf8');
  extra['/sw.js'] = worker.replace(/const VERSION = "[^"]*"/, 'const VERSION = "next-build"');
  await page.navigate(site.url);
  await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready (after the new build)');
  const caches = await page.evaluate(`(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    for (let i = 0; i < 400 && !(await caches.keys()).every((k) => k === 'haulstrap-next-build'); i++) await new Promise((ok) => requestAnimationFrame(ok));
    return (await caches.keys()).join(',');
  })()`);
  check(caches === 'haulstrap-next-build', `a new build replaces the cache whole (caches: ${caches})`);

  // Offline: the server is gone, the page still starts and level 1 is won by touch.
  site.server.close();
  site.server.closeAllConnections();
  await openLevelOne(page, site.url);
  const { clip, buckle } = await dragFirstStrap(page, 'touch');
  const start = await pagePoint(page, 'startButton');
  await page.touch('touchStart', start.x, start.y);
  await page.nextFrame();
  await page.touch('touchEnd');
  const done = await page.waitFor((l) => isState(1, 'Won')(l) || isState(1, 'Lost')(l), LEVEL_FRAMES, 'the end of level 1 offline');
  check(done.text.includes('"Won"') && buckled(page), `offline: ${clip} onto ${buckle} by touch, then start: level 1 ${JSON.parse(done.text).state}`);
  await page.close();
}

// Every level's lobby on every phone: each clip and buckle, where the game's screen locator puts
// it, at least 16 CSS px inside the safe area. Also the drawing resolution's cap.
function levelCount() {
  const build = JSON.parse(readFileSync(join(ROOT, 'assets/scenes/build.json'), 'utf8'));
  const seen = new Set();
  let count = 0;
  for (const file of build.scenes.slice(1)) {
    if (!file.startsWith('level') || seen.has(file)) break;
    seen.add(file);
    count++;
  }
  return count;
}
async function phoneFraming(browser, url) {
  const page = await browser.newPage(390, 844);
  const worst = PHONES.map(() => Infinity);
  let failed = 0, ratio = 0;
  for (let level = 1; level <= levelCount(); level++) {
    await asPhone(page, PHONES[0]);
    await page.navigate(`${url}?level=${level}`);
    await page.waitFor(isState(level, 'Ready'), START_FRAMES, `level ${level} Ready`);
    for (const [index, phone] of PHONES.entries()) {
      await asPhone(page, phone);
      let seen;
      for (let i = 0; i < 60; i++) {
        await page.nextFrame();
        seen = await page.evaluate(`(() => {
          const c = Module.canvas, r = c.getBoundingClientRect(), s = document.getElementById('safe').getBoundingClientRect();
          return { canvas: [r.left, r.top, r.width, r.height, c.width, c.height], safe: [s.left, s.top, s.right, s.bottom],
                   points: JSON.parse(Module.ccall('haul_lobby_points', 'string', [], [])) };
        })()`);
        if (Math.abs(seen.canvas[3] - (seen.safe[3] - seen.safe[1])) < 1 && i > 3) break;
      }
      const [left, top, width, height, pixelsX] = seen.canvas;
      ratio = Math.max(ratio, pixelsX / width);
      for (const p of seen.points) {
        const x = p.x === null ? -Infinity : left + p.x * width / pixelsX, y = p.y === null ? -Infinity : top + p.y * height / seen.canvas[5];
        const inside = Math.min(x - seen.safe[0], y - seen.safe[1], seen.safe[2] - x, seen.safe[3] - y);
        worst[index] = Math.min(worst[index], inside);
        if (inside < 16) {
          failed++;
          say(`     level ${level} ${phone.width}x${phone.height}: ${p.path} ${Number.isFinite(inside) ? inside.toFixed(1) + ' px' : 'off the screen'} inside the safe area`);
        }
      }
      if (level === 1 && phone.width === 390) await saveScreenshot(page, 'phone-lobby-390x844.png');
    }
  }
  check(failed === 0, `phones: every clip and buckle of ${levelCount()} lobbies is 16 CSS px or more inside the safe area (least: ${PHONES.map((p, i) => `${p.width}x${p.height} ${worst[i].toFixed(1)} px`).join(', ')})`);
  check(ratio <= 2.01, `phones: the drawing resolution is capped (${ratio.toFixed(2)} pixels per CSS px at 3x)`);
  await page.close();
}

// Hidden, the page draws no frames and the game's clock stands still; shown, it carries on. The
// sound it was playing is suspended meanwhile.
async function hiddenPage(page) {
  const clock = async () => (await page.evaluate("Module.ccall('haul_clock', 'string', [], [])")).split(',').map(Number);
  const running = await audioStates(page);
  await page.hide();
  await new Promise((ok) => setTimeout(ok, 500));
  const [framesHidden, timeHidden] = await clock();
  const audioHidden = await audioStates(page);
  await new Promise((ok) => setTimeout(ok, 1500));
  const [framesLater, timeLater] = await clock();
  check(framesLater === framesHidden && timeLater === timeHidden,
    `hidden page: no frames and the game's clock held (frames ${framesHidden} -> ${framesLater}, game time ${timeHidden} -> ${timeLater})`);
  check(!audioHidden.split(',').includes('running'), `hidden page: sound suspended ("${running}" -> "${audioHidden}")`);
  await page.show();
  for (let i = 0; i < 10; i++) await page.nextFrame();
  const [framesShown, timeShown] = await clock();
  check(framesShown > framesLater && timeShown > timeLater && (await audioStates(page)) === running,
    `shown again: it carries on (frames ${framesLater} -> ${framesShown}, sound "${await audioStates(page)}")`);
}

// A run of the built-in player (?bot=) leaves the player's saved record exactly as it was.
async function botLeavesRecord(page, url) {
  const record = "(() => { try { return FS.readFile('/data/prefs.json', { encoding: 'utf8' }); } catch { return null; } })()";
  await page.navigate(url);
  const before = JSON.parse((await page.waitFor(isState(undefined, 'Ready'), START_FRAMES, 'the player\'s page')).text).level;
  const saved = await page.evaluate(record);
  await page.navigate(`${url}?bot=strap&levels=2&seed=1`);
  await page.waitFor(ended, LEVEL_FRAMES * 2, 'the end of the built-in player\'s run');
  const lastSave = page.lines.findLastIndex((l) => l.text.includes('"event":"save"'));
  await page.waitFor((l) => l.text.includes('Saved progress stored in the browser'), START_FRAMES, 'the run\'s progress to be stored', lastSave + 1);
  await page.navigate(url);
  const after = JSON.parse((await page.waitFor(isState(undefined, 'Ready'), START_FRAMES, 'the player\'s page again')).text).level;
  const kept = await page.evaluate(record);
  check(saved !== null && kept === saved && after === before,
    `?bot=strap&levels=2 leaves the player's record as it was (level ${before} -> ${after}, record ${kept === saved ? 'unchanged' : 'changed'})`);
}

// Words for people: a plain page without WebGL 2 before any download, URL parameters named with
// what they take, ?help, one loading bar with a percentage.
async function words(browser, url, log) {
  const page = await browser.newPage(390, 844);
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `(() => { const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) { return type === 'webgl2' ? null : get.call(this, type, ...rest); }; })()` });
  const from = log.length;
  await page.navigate(url);
  await page.waitFor((l) => l.text.includes('No WebGL 2'), START_FRAMES, 'the no-WebGL 2 message');
  const text = await page.evaluate('document.body.innerText');
  const fetched = log.slice(from).filter((l) => /haulstrap\./.test(l.path)).map((l) => l.path);
  check(text.includes('This game needs WebGL 2') && fetched.length === 0,
    `no WebGL 2: a plain page ("${text.split('\n')[0]}"), the game's files not fetched (${fetched.join(', ') || 'none'})`);
  await saveScreenshot(page, 'no-webgl2.png');
  await page.close();

  const plain = await browser.newPage(390, 844);
  for (const [query, expect] of [
    ['?levels=abc', 'URL parameter "levels" takes N: how many levels'],
    ['?bot=fast', 'URL parameter "bot" takes strap|idle'],
    ['?nope=1', 'There is no URL parameter "nope"'],
    ['?help', '?script=PATH'],
  ]) {
    await plain.navigate(`${url}${query}`);
    let shown = '';
    for (let i = 0; i < 100 && !shown.includes(expect); i++) {
      await plain.nextFrame();
      shown = await plain.evaluate('document.body.innerText');
    }
    check(shown.includes(expect), `${query}: the page says "${expect}"`);
    if (query === '?help') check(['level', 'levels', 'bot', 'seed', 'quality'].every((p) => shown.includes(`?${p}`)), '?help lists the parameters');
  }
  await plain.close();

  // The loading bar on a slow line: one bar, its percentage rising.
  const slow = await browser.newPage(390, 844);
  await asPhone(slow, PHONES[1]);
  await slow.send('Network.enable');
  await slow.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 400 * 1024, uploadThroughput: 100 * 1024 });
  await slow.navigate(url);
  const seen = [];
  let photographed = false;
  for (let i = 0; i < 4000 && !slow.lines.some(isState(1, 'Ready')); i++) {
    await slow.nextFrame();
    const p = await slow.evaluate("(() => { const e = document.getElementById('percent'); return e ? e.textContent : ''; })()");
    const m = /(\d+) %/.exec(p);
    if (m && seen.at(-1) !== Number(m[1])) seen.push(Number(m[1]));
    if (!photographed && m && Number(m[1]) >= 30) { await saveScreenshot(slow, 'loading-bar.png'); photographed = true; }
  }
  check(seen.length > 3 && seen.every((v, k) => k === 0 || v >= seen[k - 1]) && seen.at(-1) >= 90,
    `loading: one bar, its percentage rising (${seen.length} steps from ${seen[0]} to ${seen.at(-1)} %)`);
  await slow.close();
}

// Frame time of the built-in player's drive at 390x844 3x, with the drawing resolution capped and
// (for comparison) at the screen's full 3x.
async function phoneFrameTimes(browser, url) {
  const result = {};
  for (const full of [false, true]) {
    const page = await browser.newPage(390, 844);
    await asPhone(page, { ...PHONES[1], insets: {} });
    await page.navigate(`${url}?bot=strap&levels=1&seed=1`);
    await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready');
    if (full) {
      // The cap lifted: the canvas is sized again at the full pixel ratio.
      await page.evaluate('Module.haulMaxPixelRatio = 3');
      await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 843, deviceScaleFactor: 3, mobile: true });
      await page.nextFrame();
      await asPhone(page, { ...PHONES[1], insets: {} });
    }
    await page.waitFor(isState(1, 'Driving'), LEVEL_FRAMES, 'level 1 Driving');
    const pixels = await page.evaluate('Module.canvas.width + "x" + Module.canvas.height');
    await page.waitFor((l) => isState(1, 'Won')(l) || isState(1, 'Lost')(l), LEVEL_FRAMES, 'the end of level 1');
    const events = traceOf(page.lines);
    const first = events.find((e) => e.event === 'level_state' && e.state === 'Driving'), last = events.at(-1);
    result[full ? 'full' : 'capped'] = `${(((last.wall - first.wall) / (last.frame - first.frame)) * 1000).toFixed(1)} ms (${pixels})`;
    await page.close();
  }
  say(`figures: frame time driving at 390x844 3x on the low tier: capped ${result.capped}, uncapped ${result.full}`);
}

const { server, url, log } = await serve(opts.web, 0, { '/level1.jsonl': SCRIPT });
const browser = await launchChromium();
// --only player,server,installable,mouse,touch,script,offline,words,phones,frames runs those parts alone.
const want = (part) => !opts.only || opts.only.split(',').includes(part);
try {
  if (want('player')) {
    const page = await browser.newPage(540, 960);
    const { startSeconds, frameMs, savedLevel } = await builtInPlayer(page, url);
    await reloadKeepsLevel(page, url, savedLevel);
    await page.close();  // one game drawing at a time
    say(`figures: page load to level 1 Ready ${startSeconds.toFixed(2)} s; frame time while playing ${frameMs.toFixed(1)} ms`);
  }
  if (want('server')) await serverHeaders(url);
  if (want('installable')) await installable(browser, url);
  if (want('mouse')) {
    const dragPage = await browser.newPage(540, 960);
    await mouseDragWinsLevelOne(dragPage, url);
    await hiddenPage(dragPage);
    await botLeavesRecord(dragPage, url);
    await canvasFollowsPage(dragPage);
    await dragPage.close();
  }
  if (want('touch')) {
    const touchPage = await browser.newPage(540, 960);
    await touchDragStraps(touchPage, url);
    await touchPage.close();
  }
  if (want('script')) {
    const scriptPage = await browser.newPage(540, 960);
    await scriptedRun(scriptPage, url);
    await scriptPage.close();
  }
  if (want('offline')) await offlinePhone(browser);
  if (want('words')) await words(browser, url, log);
  if (want('phones')) await phoneFraming(browser, url);
  if (want('frames')) await phoneFrameTimes(browser, url);
} catch (e) {
  check(false, e.message);
} finally {
  await browser.close();
  server.close();
}
say(failures ? `${failures} check(s) failed` : 'all browser checks passed');
writeFileSync(join(opts.out, 'report.txt'), report.join('\n') + '\n');
process.exit(failures ? 1 : 0);
