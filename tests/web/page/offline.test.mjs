// The offline copy on a copy of the built site: a file the copy lost is fetched and stored
// again, a module that cannot be had offline says so with a button that tries again, a new
// build takes over at the next load of a page that was open, only a valid ad document is kept,
// and only the build's own files are listed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startServer } from '../../../app/web/serve.mjs';
import { launchBrowser, openPage, phone, repo, siteFolder, until, waitForGame } from './harness.mjs';

let scratch, root, server, browser;

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flitter-offline-'));
  root = path.join(scratch, 'site');
  fs.cpSync(siteFolder(), root, { recursive: true });
  server = await startServer({ root });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

async function visit() {
  const opened = await openPage(browser, new URL(server.url).origin, phone);
  opened.page.setDefaultTimeout(60000);
  await opened.page.goto(server.url);
  await waitForGame(opened.page);
  await storedCopy(opened.page);
  return opened;
}

// The worker's store once it holds the build: its name and its files.
async function storedCopy(page) {
  return until('the offline copy', () => page.evaluate(async () => {
    if (!navigator.serviceWorker.controller) return false;
    const keys = (await caches.keys()).filter((k) => k.startsWith('flitter-'));
    if (keys.length !== 1) return false;
    const files = (await (await caches.open(keys[0])).keys()).map((r) => new URL(r.url).pathname.slice(1));
    return files.includes('flitter.wasm') && { name: keys[0], files };
  }));
}

const forget = (page, file) => page.evaluate(async (f) => {
  const [name] = await caches.keys();
  return (await caches.open(name)).delete(f);
}, file);

// Assembles the site copy again from a copy of the page's sources, as the build does.
function assemble(edit) {
  const source = path.join(scratch, 'source');
  fs.rmSync(source, { recursive: true, force: true });
  fs.cpSync(path.join(repo, 'app/web/site'), source, { recursive: true });
  edit?.(source);
  const files = Object.keys(digestsOf(root));
  execFileSync('cmake', [`-DSOURCE=${source}`, `-DSITE=${root}`,
    `-DADS=${path.join(repo, 'config/ads_default.json')}`, `-DFILES=${files.join('|')}`,
    '-P', path.join(repo, 'app/web/Site.cmake')]);
}

function digestsOf(site) {
  const text = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  return Object.fromEntries([...text.matchAll(/'([^']+)': '([0-9a-f]{64})'/g)].map((m) => [m[1], m[2]]));
}

test('a lost file is stored again; offline, a module that is not there says so and tries again', async () => {
  const { page, close } = await visit();
  assert.equal(await forget(page, 'flitter.wasm'), true);
  await page.reload();
  await waitForGame(page);
  await until('flitter.wasm stored again', async () => (await storedCopy(page)).files.includes('flitter.wasm'));

  // Lost again, and now no network: the page says so instead of loading for ever.
  await forget(page, 'flitter.wasm');
  const port = server.port;
  await server.close();
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(() => document.querySelector('#status.failed button'), { timeout: 30000 });
  assert.match(await page.$eval('#status', (s) => s.textContent), /could not be loaded.*Try again/s);
  assert.equal(await page.evaluate(() => !!(window.flitter && window.flitter.started)), false);
  // Back online, the button loads the game, and the copy is whole again.
  server = await startServer({ root, port });
  await page.setOfflineMode(false);
  await Promise.all([page.waitForNavigation(), page.click('#status button')]);
  await waitForGame(page);
  await until('flitter.wasm stored again', async () => (await storedCopy(page)).files.includes('flitter.wasm'));
  await close();
});

test('a new build takes over an open page at its next load; a broken ad document is not kept', async () => {
  const { page, close } = await visit();
  const before = await storedCopy(page);
  const kept = await page.evaluate(async (name) => (await (await caches.open(name)).match('ads.json')).text(), before.name);

  assemble((source) => fs.appendFileSync(path.join(source, 'index.html'), '<!-- the new build -->\n'));
  fs.writeFileSync(path.join(root, 'ads.json'), '{"Open_Int": tru');  // cut short on the server
  // The page shown again looks for a new build, whose worker stores it and takes over.
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await until('the new build stored', async () => (await storedCopy(page)).name !== before.name);
  await page.reload();
  await waitForGame(page);
  assert.match(await page.content(), /the new build/);
  const after = await storedCopy(page);
  const adsNow = await page.evaluate(async (name) => {
    const found = await (await caches.open(name)).match('ads.json');
    return found ? found.text() : null;
  }, after.name);
  assert.ok(adsNow === null || adsNow === kept, `kept ${adsNow}`);
  await close();
});

test('the offline list is the build\'s own files, whatever else lies in the folder', () => {
  fs.writeFileSync(path.join(root, 'stray.txt'), 'left here by hand');
  fs.mkdirSync(path.join(root, 'elsewhere'), { recursive: true });
  fs.writeFileSync(path.join(root, 'elsewhere', 'more.bin'), 'more');
  assemble();
  const listed = Object.keys(digestsOf(root)).sort();
  for (const file of ['index.html', 'page.js', 'flitter.js', 'flitter.wasm', 'ads.json', 'manifest.webmanifest'])
    assert.ok(listed.includes(file), file);
  assert.deepEqual(listed.filter((f) => f.includes('stray') || f.startsWith('elsewhere')), []);
});
