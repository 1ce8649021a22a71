// The node build of flitter-run against the native one: every scenario in scenarios/ runs on
// both, each on a fresh data folder with the same seed, and their answers must agree: the same
// deals, removals, hints, bot results and stored values. Numbers may differ in their last
// digits (the maths libraries differ), so JSON numbers are compared within a small tolerance;
// everything else must be equal.
//
//   node tests/web/driver_compare.mjs NATIVE_FLITTER_RUN FLITTER_RUN_JS
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import test from 'node:test';
import assert from 'node:assert/strict';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
const [nativeRun, nodeRun] = process.argv.slice(2);
if (!nativeRun || !nodeRun) {
  console.error('usage: node driver_compare.mjs NATIVE_FLITTER_RUN FLITTER_RUN_JS');
  process.exit(2);
}
for (const [file, preset] of [[nativeRun, 'dev'], [nodeRun, 'web']]) {
  if (!existsSync(file)) {
    console.error(`${file} is missing: build it with cmake --preset ${preset} && cmake --build --preset ${preset}`);
    process.exit(1);
  }
}

// Relative tolerance for numbers: far above the last-digit differences of two maths
// libraries, far below anything the game shows or decides on.
const kTolerance = 1e-9;

export function sameNumbers(a, b) {
  if (a === b) return true;
  return Math.abs(a - b) <= kTolerance * Math.max(1, Math.abs(a), Math.abs(b));
}

// Where two answers part, as a path into the JSON, or null when they agree.
export function difference(a, b, path = '$') {
  if (typeof a === 'number' && typeof b === 'number')
    return sameNumbers(a, b) ? null : `${path}: ${a} vs ${b}`;
  if (Array.isArray(a) && Array.isArray(b)) {
    if (a.length !== b.length) return `${path}: ${a.length} items vs ${b.length}`;
    for (let i = 0; i < a.length; ++i) {
      const d = difference(a[i], b[i], `${path}[${i}]`);
      if (d) return d;
    }
    return null;
  }
  if (a && b && typeof a === 'object' && typeof b === 'object' && !Array.isArray(a) && !Array.isArray(b)) {
    const keys = Object.keys(a).sort(), other = Object.keys(b).sort();
    if (keys.join('\n') !== other.join('\n')) return `${path}: keys ${keys} vs ${other}`;
    for (const k of keys) {
      const d = difference(a[k], b[k], `${path}.${k}`);
      if (d) return d;
    }
    return null;
  }
  return a === b ? null : `${path}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`;
}

function parsed(line) {
  if (!line.startsWith('{') && !line.startsWith('[')) return undefined;
  try { return JSON.parse(line); } catch { return undefined; }
}

// Only the wall clock differs between two runs: it is masked.
function masked(text) {
  return text.replace(/"utc":"[^"]*"/g, '"utc":"-"').replace(/"fireTime": ?[0-9]+/g, '"fireTime":0')
             .replace(/ after [0-9]+ ms/g, ' after N ms');
}

function run(command, args, script, work) {
  const data = mkdtempSync(join(work, 'data-'));
  const result = spawnSync(command, [...args, '--settings', join(work, 'settings.json'), '--data', data,
                                     ...script.options, '--script', script.file],
                           { cwd: root, encoding: 'utf8', maxBuffer: 64 << 20, timeout: 240000 });
  rmSync(data, { recursive: true, force: true });
  if (result.error) throw result.error;
  return { status: result.status, stdout: masked(result.stdout), stderr: masked(result.stderr) };
}

function scenarios() {
  return readdirSync(join(here, 'scenarios')).filter((f) => f.endsWith('.txt')).sort().flatMap((f) => {
    const file = join(here, 'scenarios', f);
    const text = readFileSync(file, 'utf8');
    const options = (text.match(/^# options: (.*)$/m)?.[1] ?? '').split(/\s+/).filter(Boolean);
    const seeds = (text.match(/^# seeds: (.*)$/m)?.[1] ?? '1').split(/\s+/).filter(Boolean);
    return seeds.map((seed) => ({ name: `${basename(f, '.txt')} seed ${seed}`, file,
                                  options: ['--seed', seed, ...options] }));
  });
}

const work = mkdtempSync(join(tmpdir(), 'flitter-web-compare-'));
// No run reaches the network, and the ad configuration's download fails on the first frame on
// both: node has no HTTP, and libcurl refuses this port before it connects. (A closed port
// would fail a frame or two later natively, moving every ad after it.)
writeFileSync(join(work, 'settings.json'), '{"adConfigUrl": "http://127.0.0.1:99999/ads.json"}\n');
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

for (const script of scenarios()) {
  test(script.name, () => {
    const native = run(nativeRun, [], script, work);
    const web = run(process.execPath, [nodeRun], script, work);
    assert.equal(web.status, native.status, 'exit status');
    const a = native.stdout.split('\n'), b = web.stdout.split('\n');
    assert.equal(b.length, a.length, `answers: ${a.length} native, ${b.length} node`);
    for (let i = 0; i < a.length; ++i) {
      const ja = parsed(a[i]), jb = parsed(b[i]);
      const where = `answer ${i + 1}`;
      if (ja !== undefined && jb !== undefined) {
        const d = difference(ja, jb);
        assert.equal(d, null, `${where} differs at ${d}`);
      } else {
        assert.equal(b[i], a[i], where);
      }
    }
    assert.equal(web.stderr, native.stderr, 'standard error');
  });
}
