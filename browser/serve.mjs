// Serves the browser build on 127.0.0.1, gzipped when the browser accepts it.
// node browser/serve.mjs [dir] [port]   (port 0: any free one)
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.jsonl': 'text/plain; charset=utf-8', '.png': 'image/png',
};

// Resolves with { server, url } once listening. `extra` maps more paths to texts (tests).
export function serve(dir, port = 0, extra = {}) {
  const root = resolve(dir);
  const zipped = new Map();  // path -> { mtimeMs, body }
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400, { 'Content-Type': 'text/plain' });
      res.end('bad request\n');
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    if (Object.hasOwn(extra, path)) {
      res.writeHead(200, { 'Content-Type': TYPES[extname(path)] || 'text/plain', 'Cache-Control': 'no-cache' });
      res.end(extra[path]);
      return;
    }
    const file = normalize(join(root, path));
    let st;
    try {
      if (!file.startsWith(root + sep)) throw new Error('outside');
      st = statSync(file);
      if (!st.isFile()) throw new Error('not a file');
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
      return;
    }
    const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    let body;
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      let entry = zipped.get(file);
      if (!entry || entry.mtimeMs !== st.mtimeMs) zipped.set(file, entry = { mtimeMs: st.mtimeMs, body: gzipSync(readFileSync(file), { level: 9 }) });
      body = entry.body;
      headers['Content-Encoding'] = 'gzip';
    } else {
      body = readFileSync(file);
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ok({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir = 'build/web', port = '8080'] = process.argv.slice(2);
  serve(dir, Number(port)).then(({ url }) => {
    console.log(`Haulstrap is served at ${url} — open it in a browser (Ctrl+C stops the server).`);
    console.log(`Built-in player: ${url}?bot=strap&levels=10&seed=1`);
  }, (e) => { console.error(`web: cannot serve on 127.0.0.1:${port}: ${e.message}`); process.exit(1); });
}
