// Stages the page's folder from a linked program:
//   node browser/stage.mjs PROGRAM_DIR OUT_DIR PAGE_DIR ICONS_DIR
// - haulstrap.js/.wasm/.data are copied as haulstrap.<hash>.<ext> (the hash of their content), so a
//   name always means the same bytes and may be cached for good;
// - index.html and sw.js are filled in with those names (and the service worker with a version made
//   of all of them, so a new build is a new cache), the manifest and icons copied beside them;
// - the hashed files also get compressed twins for servers that send those: <name>.br (brotli) and
//   <name>.gz (gzip, by zopfli when it is installed: any gzip reader takes it, a few percent smaller);
// - anything else in OUT_DIR is removed: the folder holds one build;
// - it prints each file's size and gzipped size, and the first visit's total.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [programDir, outDir, pageDir, iconsDir] = process.argv.slice(2);
if (!iconsDir) {
  console.error('usage: node stage.mjs PROGRAM_DIR OUT_DIR PAGE_DIR ICONS_DIR');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
const hash = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);

const files = new Map();  // name -> bytes
const program = {};
for (const ext of ['js', 'wasm', 'data']) {
  const bytes = readFileSync(join(programDir, `haulstrap.${ext}`));
  program[ext] = `haulstrap.${hash(bytes)}.${ext}`;
  files.set(program[ext], bytes);
}
for (const name of readdirSync(iconsDir)) files.set(name, readFileSync(join(iconsDir, name)));
files.set('manifest.webmanifest', readFileSync(join(pageDir, 'manifest.webmanifest')));

// What the loading bar weighs each download by: its gzipped size, as most servers send it.
const gzipped = (bytes) => gzipSync(bytes, { level: 9 }).length;
const weights = { js: gzipped(files.get(program.js)), wasm: gzipped(files.get(program.wasm)), data: gzipped(files.get(program.data)) };
const fill = (text, values) => text.replace(/%HAUL_(\w+)%/g, (all, key) => {
  if (!(key in values)) throw new Error(`stage.mjs: nothing to put in ${all}`);
  return values[key];
});
const page = fill(readFileSync(join(pageDir, 'index.html'), 'utf8'), { PROGRAM: JSON.stringify({ files: program, weights, sizes: { wasm: files.get(program.wasm).length } }) });
files.set('index.html', Buffer.from(page));
// Everything the game needs offline; the page itself is cached as index.html and as the folder.
const precache = ['./', ...[...files.keys()].filter((n) => !n.startsWith('icon-') || /-(192|512)\.png$/.test(n))].sort();
const version = hash(Buffer.from([...files.keys()].sort().map((n) => `${n}:${hash(files.get(n))}`).join('\n')));
const worker = fill(readFileSync(join(pageDir, 'sw.js'), 'utf8'), { VERSION: JSON.stringify(version), FILES: JSON.stringify(precache) });
files.set('sw.js', Buffer.from(worker));

const zopfli = (bytes) => {
  const scratch = mkdtempSync(join(tmpdir(), 'haulstrap-stage-'));
  try {
    writeFileSync(join(scratch, 'file'), bytes);  // zopfli reads a file, not a pipe
    const made = spawnSync('zopfli', ['-c', join(scratch, 'file')], { maxBuffer: 1 << 30 });
    return made.status === 0 && made.stdout.length ? made.stdout : gzipSync(bytes, { level: 9 });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
};
const brotli = (bytes) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
const twins = new Map();  // name.br / name.gz -> bytes, made only for a name not seen before (same name, same bytes)
for (const name of Object.values(program)) {
  if (!existsSync(join(outDir, `${name}.br`))) twins.set(`${name}.br`, brotli(files.get(name)));
  if (!existsSync(join(outDir, `${name}.gz`))) twins.set(`${name}.gz`, zopfli(files.get(name)));
}
for (const name of readdirSync(outDir)) {
  const path = join(outDir, name);
  const twinOf = /\.(br|gz)$/.test(name) ? name.slice(0, -3) : null;
  const kept = files.has(name) || (twinOf && Object.values(program).includes(twinOf));
  if (!kept) rmSync(path, { recursive: true, force: true });
}
for (const [name, bytes] of twins) writeFileSync(join(outDir, name), bytes);
let total = 0, brotliTotal = 0;
const rows = [];
for (const [name, bytes] of files) {
  const path = join(outDir, name);
  if (!existsSync(path) || !readFileSync(path).equals(bytes)) writeFileSync(path, bytes);
  const gzTwin = join(outDir, `${name}.gz`);
  const zipped = /\.(png|ico)$/.test(name) ? bytes.length : existsSync(gzTwin) ? statSync(gzTwin).size : gzipped(bytes);
  if (precache.includes(name)) total += zipped;
  const twin = join(outDir, `${name}.br`), squeezed = existsSync(twin) ? statSync(twin).size : zipped;
  if (precache.includes(name)) brotliTotal += squeezed;
  rows.push(`  ${name.padEnd(34)} ${String(statSync(path).size).padStart(9)} B  ${String(zipped).padStart(8)} B gzipped` +
    (existsSync(twin) ? `  ${String(squeezed).padStart(8)} B brotli` : ''));
}
console.log(`Page ${version} in ${outDir}:\n${rows.sort().join('\n')}\n  first visit: ${total} B (${Math.round(total / 1024)} KiB) gzipped, ` +
  `${brotliTotal} B (${Math.round(brotliTotal / 1024)} KiB) with the program's files in brotli`);
