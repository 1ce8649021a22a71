// The local server (app/web/serve.mjs) run as it is run by hand, on a folder of its own: links
// that lead out of the folder are not followed, a file that cannot be read is answered 500
// while the server goes on, and a file too large to hold is streamed.
//
//   node --test tests/web/serve/serve.test.mjs
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

const here = path.dirname(fileURLToPath(import.meta.url));
const serveScript = path.resolve(here, '../../../app/web/serve.mjs');

let scratch, site, server, origin, serverLog = '';

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flitter-serve-'));
  const real = path.join(scratch, 'site-real');
  fs.mkdirSync(path.join(real, 'fonts'), { recursive: true });
  fs.writeFileSync(path.join(real, 'index.html'), '<!doctype html><title>site</title>');
  fs.writeFileSync(path.join(real, 'page.js'), 'console.log("page");\n'.repeat(50));
  fs.writeFileSync(path.join(real, 'fonts', 'a.woff2'), 'font');
  fs.writeFileSync(path.join(scratch, 'secret.txt'), 'outside the site');
  fs.mkdirSync(path.join(scratch, 'elsewhere'));
  fs.writeFileSync(path.join(scratch, 'elsewhere', 'index.html'), 'outside the site');
  // Links out of the folder, to a file, a folder and the system; links that stay inside.
  fs.symlinkSync('../secret.txt', path.join(real, 'secret.txt'));
  fs.symlinkSync('..', path.join(real, 'up'));
  fs.symlinkSync('../elsewhere', path.join(real, 'away'));
  fs.symlinkSync('/etc/passwd', path.join(real, 'passwd.txt'));
  fs.symlinkSync('/proc/self/mem', path.join(real, 'mem.js'));
  fs.symlinkSync('page.js', path.join(real, 'alias.js'));
  fs.symlinkSync('fonts', path.join(real, 'type'));
  fs.symlinkSync('loop-b', path.join(real, 'loop-a'));
  fs.symlinkSync('loop-a', path.join(real, 'loop-b'));
  // Larger than a process may read whole (2 GiB), sparse so that it costs no disk.
  fs.closeSync(fs.openSync(path.join(real, 'huge.bin'), 'w'));
  fs.truncateSync(path.join(real, 'huge.bin'), 3 * 2 ** 30);
  for (const name of ['broken-read.js', 'broken-read.png', 'broken-open-file.png'])
    fs.writeFileSync(path.join(real, name), 'x'.repeat(1000));
  // The server is handed a link to the folder: what lies inside it is still served.
  site = path.join(scratch, 'site');
  fs.symlinkSync('site-real', site);

  server = spawn(process.execPath, ['--import', path.join(here, 'broken_reads.mjs'), serveScript,
                                    '--root', site, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  server.stderr.on('data', (d) => { serverLog += d; });
  origin = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const found = /served at (http:\/\/\S+)/.exec(out);
      if (found) resolve(found[1]);
    });
    server.once('exit', (code) => reject(new Error(`the server ended (${code}): ${serverLog}`)));
  });
});

after(() => {
  server?.kill();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// One GET: its status, headers and up to `keep` bytes of body (then the answer is cut short).
function get(urlPath, { keep = 1 << 20, headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get(new URL(urlPath, origin), { headers }, (response) => {
      const chunks = [];
      let length = 0;
      const done = () => resolve({ status: response.statusCode, headers: response.headers,
                                   body: Buffer.concat(chunks).subarray(0, keep), length });
      response.on('data', (chunk) => {
        chunks.push(chunk);
        length += chunk.length;
        if (length >= keep) {
          request.destroy();
          done();
        }
      });
      response.on('end', done);
    });
    request.on('error', reject);
  });
}

async function stillServing() {
  assert.equal(server.exitCode, null, `the server ended: ${serverLog}`);
  const index = await get('/');
  assert.equal(index.status, 200);
  assert.match(index.body.toString(), /<title>site/);
}

test('a link is followed only while it stays inside the site', async () => {
  const cases = [
    ['/secret.txt', 404],
    ['/up/secret.txt', 404],
    ['/up/site-real/index.html', 200],  // out and back in: a file of the site
    ['/away/', 404],
    ['/away/index.html', 404],
    ['/passwd.txt', 404],
    ['/mem.js', 404],
    ['/loop-a', 404],
    ['/alias.js', 200],
    ['/type/a.woff2', 200],
    ['/fonts/a.woff2', 200],
    ['/', 200],
  ];
  for (const [name, status] of cases) {
    const answer = await get(name);
    assert.equal(answer.status, status, `${name}: ${answer.body}`);
    assert.doesNotMatch(answer.body.toString(), /outside the site|root:/, name);
  }
  const alias = await get('/alias.js', { headers: { 'accept-encoding': 'gzip' } });
  assert.equal(alias.headers['content-type'], 'text/javascript; charset=utf-8');
  assert.equal(alias.headers['content-encoding'], 'gzip');
  await stillServing();
});

test('a file that cannot be read is answered 500 and the server goes on', async () => {
  for (const [name, headers] of [
    ['/broken-read.js', { 'accept-encoding': 'gzip' }],  // read whole to be compressed
    ['/broken-read.js', {}],                               // streamed
    ['/broken-read.png', {}],
    ['/broken-open-file.png', {}],
  ]) {
    const answer = await get(name, { headers });
    assert.equal(answer.status, 500, `${name} ${JSON.stringify(headers)}`);
    assert.doesNotMatch(answer.body.toString(), /x{10}/);
    await stillServing();
  }
});

test('a file larger than memory is streamed, and others are served meanwhile', async () => {
  const start = await get('/huge.bin', { keep: 4 << 20 });
  assert.equal(start.status, 200);
  assert.equal(start.headers['content-length'], String(3 * 2 ** 30));
  assert.ok(start.body.length === 4 << 20 && start.body.every((b) => b === 0));
  await stillServing();
  const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${server.pid}/status`, 'utf8'));
  assert.ok(Number(rss[1]) < 512 * 1024, `the server holds ${rss[1]} kB`);
});
