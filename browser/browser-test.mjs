// The browser build in headless Chromium, from a local server:
//  1. the built-in player wins levels 1-3 and the console trace has the same level_state sequence
//     as a headless run of the native game with the same switches;
//  2. a reload keeps the saved level (IndexedDB), and the lobby it opens on is photographed;
//  3. a real mouse drag (the debugging protocol's Input.dispatchMouseEvent) straps level 1 and a
//     click on start wins it, and the first click lets sound start; a touch drag fastens the strap
//     too; a landscape page gets a portrait canvas;
//  4. an input script from the server (?script=) plays level 1 as headless; a missing one is named.
// It prints the start-up time and frame time it saw.
//   node --experimental-websocket browser/browser-test.mjs --native build/release/haulstrap
//        [--web build/web] [--out build/web-test] [--levels 3]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const opts = { web: join(ROOT, 'build/web'), out: join(ROOT, 'build/web-test'), levels: '3', native: '' };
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
// headless run saved (the last one won is still on its end screen), not level 1.
async function reloadKeepsLevel(page, url, savedLevel) {
  await page.navigate(url);
  const ready = await page.waitFor(isState(undefined, 'Ready'), START_FRAMES, 'a level to be Ready after the reload');
  const level = JSON.parse(ready.text).level;
  check(savedLevel > 1 && level === savedLevel, `reload: the page opens on the saved level ${savedLevel} (got ${level})`);
  for (let i = 0; i < 10; i++) await page.nextFrame();
  const file = join(opts.out, 'lobby.png');
  writeFileSync(file, await page.screenshot());
  say(`     lobby screenshot: ${file}`);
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
  check(shown.includes('--script'), `missing script: the page says why the game did not start ("${shown.split('\n')[0]}")`);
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

const { server, url } = await serve(opts.web, 0, { '/level1.jsonl': SCRIPT });
const browser = await launchChromium();
try {
  const page = await browser.newPage(540, 960);
  const { startSeconds, frameMs, savedLevel } = await builtInPlayer(page, url);
  await reloadKeepsLevel(page, url, savedLevel);
  await page.close();  // one game drawing at a time
  const dragPage = await browser.newPage(540, 960);
  await mouseDragWinsLevelOne(dragPage, url);
  await canvasFollowsPage(dragPage);
  await dragPage.close();
  const touchPage = await browser.newPage(540, 960);
  await touchDragStraps(touchPage, url);
  await touchPage.close();
  await scriptedRun(await browser.newPage(540, 960), url);
  say(`figures: page load to level 1 Ready ${startSeconds.toFixed(2)} s; frame time while playing ${frameMs.toFixed(1)} ms`);
} catch (e) {
  check(false, e.message);
} finally {
  await browser.close();
  server.close();
}
say(failures ? `${failures} check(s) failed` : 'all browser checks passed');
writeFileSync(join(opts.out, 'report.txt'), report.join('\n') + '\n');
process.exit(failures ? 1 : 0);
