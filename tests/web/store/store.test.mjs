// The preference store on the browser's local storage, in headless Chromium (Debian's
// chromium, driven by puppeteer-core): values survive a reload and a killed tab, a full quota
// and blocked storage report writes as not saved, two tabs follow each other's writes without
// losing progress, and the write latency is printed.
//
//   node tests/web/store/store.test.mjs BUILD_DIR   (holding flitter-store-page.js and .wasm)
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

const here = dirname(fileURLToPath(import.meta.url));
const build = process.argv[2];
if (!build) {
  console.error('usage: node store.test.mjs BUILD_DIR');
  process.exit(2);
}
// puppeteer-core comes with the page tests' packages (tests/web/page, npm ci by scripts/setup).
const require = createRequire(join(here, '..', 'page', 'package.json'));
const puppeteer = require(process.env.FLITTER_PUPPETEER ?? 'puppeteer-core');

const page = `<!doctype html><meta charset="utf-8"><title>store</title>
<script>
  var Module = { onRuntimeInitialized() { window.storeReady = true; } };
  window.store = {
    open: (path) => Module.ccall('store_open', null, ['string'], [path]),
    persistent: () => Module.ccall('store_persistent', 'number', [], []),
    set: (key, value) => Module.ccall('store_set', 'number', ['string', 'number'], [key, value]) === 1,
    get: (key) => Module.ccall('store_get', 'number', ['string'], [key]),
    has: (key) => Module.ccall('store_has', 'number', ['string'], [key]) === 1,
    mergeAs: (key, how) => Module.ccall('store_merge_as', null, ['string', 'number'], [key, how]),
    unsaved: () => Module.ccall('store_unsaved', 'number', [], []) === 1,
    retry: () => Module.ccall('store_retry', 'number', [], []) === 1,
    writeMs: (n) => Module.ccall('store_write_ms', 'number', ['number'], [n]),
    log: () => Module.ccall('store_log', 'string', [], []),
  };
</script>
<script src="flitter-store-page.js"></script>`;

const kStore = '/home/web_user/.local/share/flitter/prefs.sqlite';
let server, origin, browser, profile;

before(async () => {
  server = createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname;
    if (name === '/') return response.writeHead(200, { 'content-type': 'text/html' }).end(page);
    const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };
    const type = types[name.slice(name.lastIndexOf('.'))];
    if (!type || name.includes('..')) return response.writeHead(404).end();
    let body;
    try {
      body = readFileSync(join(build, name));
    } catch {
      return response.writeHead(404).end();
    }
    response.writeHead(200, { 'content-type': type }).end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  origin = `http://127.0.0.1:${server.address().port}/`;
  profile = mkdtempSync(join(tmpdir(), 'flitter-store-browser-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // Debian's chromium takes --headless as given; puppeteer's own headless mode wants its shell.
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
                                     headless: false, args });
});

after(async () => {
  await browser?.close();
  server?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

async function openPage(prepare) {
  const tab = await browser.newPage();
  if (prepare) await tab.evaluateOnNewDocument(prepare);
  await tab.goto(origin);
  await tab.waitForFunction(() => window.storeReady === true);
  return tab;
}

async function openStore(tab) {
  return tab.evaluate((path) => { store.open(path); return { persistent: store.persistent(), log: store.log() }; }, kStore);
}

test('values survive a reload and a killed tab', async () => {
  const tab = await openPage();
  assert.deepEqual(await openStore(tab), { persistent: 1, log: '' });
  assert.equal(await tab.evaluate(() => store.set('Current_Level', 12) && store.set('Hint', 7)), true);

  await tab.reload();
  await tab.waitForFunction(() => window.storeReady === true);
  await openStore(tab);
  assert.deepEqual(await tab.evaluate(() => [store.get('Current_Level'), store.get('Hint')]), [12, 7]);

  // The write just before the tab dies is kept: each one reached the storage when SetInt returned.
  assert.equal(await tab.evaluate(() => store.set('Hint', 9)), true);
  const cdp = await tab.createCDPSession();
  const crashed = new Promise((done) => tab.once('error', done));
  cdp.send('Page.crash').catch(() => {});  // the renderer ends without unloading: no answer
  await crashed;
  const fresh = await openPage();
  await openStore(fresh);
  assert.deepEqual(await fresh.evaluate(() => [store.get('Current_Level'), store.get('Hint')]), [12, 9]);
  await fresh.close();
});

test('a full quota reports the write as not saved and keeps the value for the run', async () => {
  const tab = await openPage();
  await openStore(tab);
  assert.equal(await tab.evaluate(() => store.set('Reset', 3)), true);
  // Fill the origin's storage with other data until it takes no more.
  const filled = await tab.evaluate(() => {
    let n = 0;
    for (let size = 1 << 20; size >= 1; size >>= 1) {
      const block = 'x'.repeat(size);
      try { for (;;) localStorage.setItem(`junk-${n++}`, block); } catch { /* full at this size */ }
    }
    return n;
  });
  assert.ok(filled > 0);
  const full = await tab.evaluate(() => ({ saved: store.set('Shuffles', 4000000), now: store.get('Shuffles'), log: store.log() }));
  assert.equal(full.saved, false);
  assert.equal(full.now, 4000000);
  assert.match(full.log, /write "Shuffles" failed: QuotaExceededError.*not saved/);
  await tab.evaluate(() => { for (const key of Object.keys(localStorage)) if (key.startsWith('junk-')) localStorage.removeItem(key); });
  await tab.reload();
  await tab.waitForFunction(() => window.storeReady === true);
  await openStore(tab);
  assert.deepEqual(await tab.evaluate(() => [store.get('Reset'), store.has('Shuffles')]), [3, false],
                   'the refused write left nothing behind');
  await tab.close();
});

test('storage the browser blocks is said once and every write is not saved', async () => {
  const tab = await openPage(() => {
    Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
    });
  });
  const opened = await openStore(tab);
  assert.equal(opened.persistent, 0);
  assert.match(opened.log, /local storage cannot be used \(SecurityError: Access is denied.*progress cannot be saved/);
  assert.deepEqual(await tab.evaluate(() => [store.set('Hint', 1), store.get('Hint'), store.log()]), [false, 1, '']);
  await tab.close();
});

// A tab whose storage events wait while held (a busy tab is told late) and whose writes throw
// while window.storageFull is set.
function lateAndFull() {
  const held = [];
  let holding = false;
  const add = window.addEventListener.bind(window);
  window.addEventListener = (type, listener, ...rest) => {
    if (type !== 'storage') return add(type, listener, ...rest);
    return add('storage', (e) => (holding ? held.push(() => listener(e)) : listener(e)), ...rest);
  };
  window.holdStorageEvents = () => { holding = true; };
  window.releaseStorageEvents = () => { holding = false; held.splice(0).forEach((f) => f()); };
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (window.storageFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return setItem.call(this, key, value);
  };
}

async function until(what, check) {
  for (const end = Date.now() + 10000; Date.now() < end; await new Promise((r) => setTimeout(r, 20)))
    if (await check()) return;
  assert.fail(`timed out waiting for ${what}`);
}

test('two tabs follow each other; progress never moves back and both tabs\' counts count', async () => {
  const path = '/tabs/prefs.sqlite';
  const a = await openPage(lateAndFull);
  const b = await openPage();
  const kHighest = 1, kCount = 2;
  for (const tab of [a, b]) {
    await tab.evaluate((p, highest, count) => {
      store.open(p);
      store.mergeAs('Current_Level', highest);
      store.mergeAs('Hint', count);
    }, path, kHighest, kCount);
  }
  const values = (tab) => tab.evaluate(() => [store.get('Current_Level'), store.get('Hint'), store.get('Music')]);
  const stored = (tab) => tab.evaluate((p) => ['Current_Level', 'Hint', 'Music'].map(
    (key) => Number(localStorage.getItem(`${p}#${key}`))), path);

  // Both start for the first time at once: the first values, not twice them.
  for (const tab of [a, b])
    await tab.evaluate(() => store.set('Current_Level', 1) && store.set('Hint', 3) && store.set('Music', 1));
  await until('both tabs alike', async () => (await values(b)).join() === '1,3,1');
  assert.deepEqual(await stored(a), [1, 3, 1]);

  // B wins two levels, spends a hint and turns the music off; A, not told yet, wins its level
  // and spends a hint of its own.
  await a.evaluate(() => holdStorageEvents());
  await b.evaluate(() => store.set('Current_Level', 3) && store.set('Hint', 2) && store.set('Music', 0));
  assert.deepEqual(await values(a), [1, 3, 1], 'A has not been told');
  assert.equal(await a.evaluate(() => store.set('Current_Level', 2) && store.set('Hint', 2)), true);
  assert.deepEqual(await stored(a), [3, 1, 0], 'the later level stays and both hints are spent');
  assert.deepEqual((await values(a)).slice(0, 2), [3, 1]);
  // The news of B's writes comes after A merged them: it changes nothing more.
  await a.evaluate(() => releaseStorageEvents());
  assert.deepEqual(await values(a), [3, 1, 0]);
  await until('B told of A\'s hint', async () => (await values(b)).join() === '3,1,0');

  // Told at once, A follows: B's later level and a hint it earned.
  await b.evaluate(() => store.set('Current_Level', 5) && store.set('Hint', 2));
  await until('A told of B\'s level and hint', async () => (await values(a)).join() === '5,2,0');

  // A write the storage refuses waits in memory, merged with what B writes meanwhile, and is
  // made once the storage takes it; the failure is logged once.
  await a.evaluate(() => store.log());
  assert.deepEqual(await a.evaluate(() => { window.storageFull = true; return [store.set('Hint', 1), store.unsaved(), store.retry()]; }),
                   [false, true, false]);
  await b.evaluate(() => store.set('Hint', 3));
  await until('A told of B\'s earned hint', async () => (await values(a))[1] === 2);
  assert.deepEqual(await a.evaluate(() => { window.storageFull = false; return [store.retry(), store.unsaved()]; }),
                   [true, false]);
  assert.deepEqual(await stored(b), [5, 2, 0]);
  await until('B told of A\'s spent hint', async () => (await values(b))[1] === 2);
  const log = await a.evaluate(() => store.log());
  assert.equal(log.match(/write "Hint" failed: QuotaExceededError/g)?.length, 1, log);
  assert.match(log, /writes reach the browser's local storage again/);
  await a.close();
  await b.close();
});

test('write latency (printed, not judged)', async () => {
  const tab = await openPage();
  await openStore(tab);
  const runs = [];
  for (let i = 0; i < 5; ++i) runs.push(await tab.evaluate(() => store.writeMs(2000)));
  runs.sort((a, b) => a - b);
  console.log(`# local storage: SetInt takes ${(runs[2] * 1000).toFixed(1)} us (median of 5 runs of 2000 writes)`);
  await tab.close();
});
