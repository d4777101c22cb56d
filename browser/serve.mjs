// Serves the browser build, compressed when the browser accepts it (the program's files from their
// brotli or gzip twins, the rest gzipped), with the caching a static host
// should give it: the program's content-hashed files (haulstrap.<hash>.*) are immutable for a
// year; everything else (the page, sw.js, the manifest, icons) is revalidated on each visit
// against its ETag, which answers 304 with no body when nothing changed.
//   node browser/serve.mjs [dir] [port] [host]   (port 0: any free one; host 127.0.0.1 by default)
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.ico': 'image/x-icon',
  '.jsonl': 'text/plain; charset=utf-8', '.png': 'image/png',
};
export const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

// Resolves with { server, url, log } once listening. `extra` maps more paths to texts (tests).
// `log` lists every request answered: { path, status, bytes } (bytes: the body sent).
export function serve(dir, port = 0, extra = {}, host = '127.0.0.1') {
  const root = resolve(dir);
  const files = new Map();  // path -> { mtimeMs, size, body, zipped, brotli, etag }
  const log = [];
  const server = createServer((req, res) => {
    const answer = (status, headers, body) => {
      res.writeHead(status, { 'X-Content-Type-Options': 'nosniff', ...headers });
      const sent = req.method === 'HEAD' || !body ? undefined : body;
      log.push({ path: req.url, status, bytes: sent ? sent.length : 0 });
      res.end(sent);
    };
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      answer(400, { 'Content-Type': 'text/plain' }, Buffer.from('bad request\n'));
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    if (Object.hasOwn(extra, path)) {
      answer(200, { 'Content-Type': TYPES[extname(path)] || 'text/plain', 'Cache-Control': 'no-cache' }, Buffer.from(extra[path]));
      return;
    }
    const file = normalize(join(root, path));
    let st;
    try {
      if (!file.startsWith(root + sep)) throw new Error('outside');
      st = statSync(file);
      if (!st.isFile()) throw new Error('not a file');
    } catch {
      answer(404, { 'Content-Type': 'text/plain' }, Buffer.from('not found\n'));
      return;
    }
    let entry = files.get(file);
    if (!entry || entry.mtimeMs !== st.mtimeMs || entry.size !== st.size) {
      const body = readFileSync(file);
      entry = { mtimeMs: st.mtimeMs, size: st.size, body, zipped: null, brotli: null, etag: `"${createHash('sha256').update(body).digest('hex').slice(0, 20)}"` };
      files.set(file, entry);
    }
    const headers = {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      ETag: entry.etag,
      Vary: 'Accept-Encoding',
    };
    const asked = req.headers['if-none-match'];
    if (asked && asked.split(/\s*,\s*/).some((tag) => tag.replace(/^W\//, '') === entry.etag)) {
      answer(304, headers);
      return;
    }
    let body = entry.body;
    const accepted = req.headers['accept-encoding'] || '';
    if (/\bbr\b/.test(accepted) && HASHED.test(file) && existsSync(`${file}.br`)) {
      entry.brotli ||= readFileSync(`${file}.br`);
      body = entry.brotli;
      headers['Content-Encoding'] = 'br';
    } else if (/\bgzip\b/.test(accepted) && !/\.(png|ico)$/.test(file)) {
      entry.zipped ||= HASHED.test(file) && existsSync(`${file}.gz`) ? readFileSync(`${file}.gz`) : gzipSync(entry.body, { level: 9 });
      body = entry.zipped;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    answer(200, headers, body);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const shown = host.includes(':') ? `[${host}]` : host;
      ok({ server, url: `http://${shown}:${server.address().port}/`, log });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir = 'build/web', port = '8080', host = '127.0.0.1'] = process.argv.slice(2);
  serve(dir, Number(port), {}, host).then(({ server, url }) => {
    console.log(`Haulstrap is served at ${url} — open it in a browser (Ctrl+C stops the server).`);
    if (host === '0.0.0.0' || host === '::') {
      // Every address of this machine a phone on the same network may reach.
      const here = Object.values(networkInterfaces()).flat().filter((a) => a && !a.internal && (host === '::' || a.family === 'IPv4'));
      for (const a of here) console.log(`  from another device: http://${a.family === 'IPv6' ? `[${a.address}]` : a.address}:${server.address().port}/`);
      console.log('  (service workers and installing need https or localhost: on a plain http address the game plays, online only)');
    }
    console.log(`Built-in player: ${url}?bot=strap&levels=10&seed=1`);
  }, (e) => { console.error(`web: cannot serve on ${host}:${port}: ${e.message}`); process.exit(1); });
}
