// The page in Firefox ESR (Debian's firefox-esr, driven by puppeteer-core over WebDriver BiDi):
// a first visit draws the game, a pair played by the mouse is removed, a reload keeps the
// progress, and with the server gone the page loads from its offline copy. Skipped where
// firefox-esr is not installed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';

import { json, serveSite, until, waitForGame } from './harness.mjs';

const firefox = process.env.FLITTER_FIREFOX || '/usr/bin/firefox-esr';
const missing = !fs.existsSync(firefox) && `no ${firefox}`;
let site, browser, page;

before(async () => {
  if (missing) return;
  site = await serveSite();
  browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefox, headless: true, protocolTimeout: 120000,
    extraPrefsFirefox: { 'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false },
  });
  page = await browser.newPage();
  page.setDefaultTimeout(60000);
  await page.setViewport({ width: 1280, height: 720 });
});

after(async () => {
  await browser?.close();
  await site?.close();
});

async function click(target) {
  const at = await json(page, `where ${target}`);
  await page.mouse.click(at.x, at.y);
}

async function reach(name) {
  await until(name, async () => {
    const shown = await json(page, 'buttons');
    if (shown.includes(name)) return true;
    if (shown.includes('Ad_Close')) await click('Ad_Close');
    return false;
  }, { timeout: 40000, every: 250 });
}

const stateOf = () => json(page, 'state');

test('a first visit, a pair played, a reload that keeps it, and the offline copy', { skip: missing }, async () => {
  await page.goto(site.url);
  await waitForGame(page);
  await until('a painted frame', async () => Number(await page.evaluate(() => flitter.command('frames'))) > 0);
  for (const name of ['toggle', 'Agree', 'PlayBtn', 'Back_btn']) {
    await reach(name);
    await click(name);
  }
  await until('the game screen', async () => (await stateOf()).scene === 'main' && json(page, 'board'));
  await reach('Hint_Btn');
  await click('Hint_Btn');
  const hinted = await until('the hint', async () => {
    const s = await stateOf();
    return s.hinted.length === 2 && s.hinted;
  });
  const cells = hinted.map((name) => [Number(name[0]), Number(name.slice(1))]);
  for (const [row, column] of cells) await click(`${row} ${column}`);
  await until('both cells empty', async () => {
    const board = await json(page, 'board');
    return cells.every(([row, column]) => board.tiles[row][column] === '');
  });
  const spent = (await stateOf()).prefs;
  assert.equal(spent.Hint, 2);

  await page.reload();
  await waitForGame(page);
  assert.deepEqual((await stateOf()).prefs, spent);

  // The worker has stored the build: with the server gone the page still loads and draws.
  await until('the offline copy', () => page.evaluate(async () => {
    if (!navigator.serviceWorker.controller) return false;
    const keys = await caches.keys();
    return keys.length === 1 && (await (await caches.open(keys[0])).match('flitter.wasm')) !== undefined;
  }));
  const port = site.port;
  await site.close();
  try {
    await page.reload();
    await waitForGame(page);
    await until('a painted frame', async () => Number(await page.evaluate(() => flitter.command('frames'))) > 0);
    assert.deepEqual((await stateOf()).prefs, spent);
  } finally {
    site = await serveSite(port);
  }
});
