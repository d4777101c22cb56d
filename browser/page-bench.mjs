// The page's figures for ./benchmark, in headless Chromium through its debugging protocol, from a
// local server on loopback:
//  - the first visit's bytes on the wire, as the browser fetched them (brotli for the program's
//    files) and as a gzip-only server sends the same files;
//  - load to level 1 Ready, cold (a fresh profile, nothing cached) and warm (the same profile
//    again, the service worker's cache in place), the median of --rounds visits;
//  - frame times (median, 99th percentile of the gaps between drawn frames) while the built-in
//    player drives level 1 at 390x844 3x on the low tier, the drawing resolution capped.
// With --profile it also prints what each start (cold and warm) spent its time on: the page's
// script, the downloads, the program's compile, the runtime's start, and the game's own start
// (main, splash, main scene, level 1's scene, the music, Ready).
// Prints one JSON object on stdout.
//   node --experimental-websocket browser/page-bench.mjs [--web build/web] [--rounds 3] [--profile 1]
import { launchChromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const opts = { web: 'build/web', rounds: '3', profile: '' };
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const ROUNDS = Math.max(1, Number(opts.rounds));
const START_FRAMES = 600, LEVEL_FRAMES = 3000;
const PHONE = { width: 390, height: 844 };

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const percentile = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)]; };
const isState = (level, state) => (l) => l.type === 'debug' && l.text.includes('"event":"level_state"') &&
  l.text.includes(`"state":"${state}"`) && l.text.includes(`"level":${level},`);
const bytesOf = (log, from = 0, to = log.length) => log.slice(from, to).reduce((sum, l) => sum + l.bytes, 0);

async function asPhone(page) {
  await page.send('Emulation.setDeviceMetricsOverride', { ...PHONE, deviceScaleFactor: 3, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
}

// What the page spent its start on, from its own performance timeline (ms from navigation start).
const TIMELINE = `(() => {
  const r = {}, nav = performance.getEntriesByType('navigation')[0];
  if (nav.workerStart) r['page: service worker'] = Math.round(nav.workerStart);
  r.page = Math.round(nav.responseEnd);
  for (const e of performance.getEntriesByType('resource')) {
    const ext = e.name.split('?')[0].split('.').pop();
    if (['js', 'wasm', 'data'].includes(ext)) r[ext + ' downloaded'] = Math.round(e.responseEnd);
  }
  for (const m of performance.getEntriesByType('mark')) r[m.name.replace(/^haul-/, '')] = Math.round(m.startTime);
  return r;
})()`;

// The game's own start on the same clock (ms from the navigation, as the console lines arrived):
// main's first trace line, the splash scene, the main scene, level 1's scene, the music, Ready.
function gameTimeline(timeline, lines, t0) {
  const at = (what, test) => {
    const line = lines.find((l) => l.type === 'debug' && test(l.text));
    if (line) timeline[what] = Math.round(line.at - t0);
  };
  at('main: first trace line', (t) => t.startsWith('{'));
  at('splash scene', (t) => t.includes('"event":"scene_loaded","scene":0}'));
  at('main scene', (t) => t.includes('"event":"scene_loaded","scene":42}'));
  at('level 1 scene', (t) => t.includes('"event":"scene_loaded","scene":1}'));
  at('music started', (t) => t.includes('"name":"Music","action":"play"'));
  at('level 1 Ready', (t) => isState(1, 'Ready')({ type: 'debug', text: t }));
}

async function coldAndWarm(browser, url, log) {
  const page = await browser.newPage(PHONE.width, PHONE.height);
  await asPhone(page);
  const from = log.length;
  let t0 = performance.now();
  await page.navigate(url);
  const coldReady = await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready (first visit)');
  const cold = coldReady.at - t0;
  // The game's own clock at Ready: its fixed waits, and more when a long frame (capped at 1/3 s
  // of game time) went past one.
  const gameSeconds = JSON.parse(coldReady.text).t;
  const firstVisit = log.slice(from);
  const timeline = opts.profile ? await page.evaluate(TIMELINE) : null;
  if (timeline) gameTimeline(timeline, page.lines, t0);
  await page.evaluate('navigator.serviceWorker.ready.then(() => true)');
  // The service worker has copied the build into its cache when its install has finished.
  await page.evaluate(`(async () => { for (let i = 0; i < 600 && !navigator.serviceWorker.controller; i++) await new Promise((ok) => setTimeout(ok, 10)); return true; })()`);
  // A returning player opens the page anew: the first visit's page (its game still running) is
  // closed before the clock starts, not torn down inside the measured start.
  await page.navigate('about:blank');
  for (let i = 0; i < 600 && (await page.evaluate('location.href')) !== 'about:blank'; i++) await new Promise((ok) => setTimeout(ok, 10));
  await new Promise((ok) => setTimeout(ok, 500));
  t0 = performance.now();
  const warmFrom = log.length;
  await page.navigate(url);
  const warm = (await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready (second visit)')).at - t0;
  const warmTimeline = opts.profile ? await page.evaluate(TIMELINE) : null;
  if (warmTimeline) gameTimeline(warmTimeline, page.lines, t0);
  const repeatBytes = bytesOf(log, warmFrom);
  await page.close();
  return { cold, warm, gameSeconds, firstVisit, repeatBytes, timeline, warmTimeline };
}

// Gaps between drawn frames while the built-in player drives level 1.
async function phoneFrames(browser, url) {
  const page = await browser.newPage(PHONE.width, PHONE.height);
  await asPhone(page);
  await page.send('Page.addScriptToEvaluateOnNewDocument', {
    source: 'window.haulGaps = null; (function tick(t) { if (window.haulGaps) { if (window.haulLast !== undefined) window.haulGaps.push(t - window.haulLast); window.haulLast = t; } requestAnimationFrame(tick); })();',
  });
  await page.navigate(`${url}?bot=strap&levels=1&seed=1&quality=low`);
  // The built-in player's frames are 1/60 s of game time each, however long they take: its clock
  // at Ready is the game's own fixed waits (splash, loading, the level's settling), which no
  // download or frame rate shortens.
  const ready = await page.waitFor(isState(1, 'Ready'), START_FRAMES, 'level 1 Ready (built-in player)');
  await page.waitFor(isState(1, 'Driving'), START_FRAMES + LEVEL_FRAMES, 'level 1 Driving');
  await page.evaluate('window.haulGaps = []; true');
  const pixels = await page.evaluate('Module.canvas.width + "x" + Module.canvas.height');
  await page.waitFor((l) => isState(1, 'Won')(l) || isState(1, 'Lost')(l), LEVEL_FRAMES, 'the end of level 1');
  const gaps = await page.evaluate('window.haulGaps');
  await page.close();
  return { median: median(gaps), p99: percentile(gaps, 99), frames: gaps.length, pixels, fixedWaitSeconds: JSON.parse(ready.text).t };
}

const { server, url, log } = await serve(opts.web, 0);
const browser = await launchChromium({ width: PHONE.width, height: PHONE.height });
const out = {};
try {
  const visits = [];
  for (let i = 0; i < ROUNDS; i++) visits.push(await coldAndWarm(browser, url, log));
  out.coldSeconds = median(visits.map((v) => v.cold)) / 1000;
  out.warmSeconds = median(visits.map((v) => v.warm)) / 1000;
  out.coldRange = [Math.min(...visits.map((v) => v.cold)) / 1000, Math.max(...visits.map((v) => v.cold)) / 1000];
  out.warmRange = [Math.min(...visits.map((v) => v.warm)) / 1000, Math.max(...visits.map((v) => v.warm)) / 1000];
  out.gameSecondsAtReady = median(visits.map((v) => v.gameSeconds));
  out.repeatBytes = Math.max(...visits.map((v) => v.repeatBytes));
  // The first visit's files as the browser took them (brotli where the server has it), and the
  // same files from a server that only gzips.
  const first = visits[0].firstVisit.filter((l) => l.status === 200);
  out.files = [];
  for (const l of first) {
    const asked = log.length;
    const r = await fetch(new URL(l.path, url), { headers: { 'Accept-Encoding': 'gzip' } });
    const body = Buffer.from(await r.arrayBuffer());
    // What the server sent for it (its gzip twin, or gzipped on the fly).
    const answer = log.slice(asked).find((a) => a.path === l.path && a.status === 200);
    out.files.push({ path: l.path, sent: l.bytes, gzip: answer ? answer.bytes : body.length, raw: body.length });
  }
  out.brotliBytes = out.files.reduce((s, f) => s + f.sent, 0);
  out.gzipBytes = out.files.reduce((s, f) => s + f.gzip, 0);
  if (opts.profile) out.profile = visits.map((v) => ({ cold: v.timeline, warm: v.warmTimeline }));
  out.frames = await phoneFrames(browser, url);
  out.fixedWaitSeconds = out.frames.fixedWaitSeconds;
} catch (e) {
  out.error = e.message;
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify(out));
process.exit(out.error ? 1 : 0);
