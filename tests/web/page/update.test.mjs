// A new build over an open page, on a copy of the built site: the player is offered it on the
// home screen and never mid-level, takes it at once with nothing lost, or leaves it for the
// next load.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startServer } from '../../../app/web/serve.mjs';
import {
  faster, json, launchBrowser, openPage, phone, reach, repo, siteFolder, touch, until, waitForGame,
} from './harness.mjs';

let scratch, root, server, browser, builds = 0;

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flitter-update-'));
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

// Assembles the site copy again, as the build does, with a page that says which build it is.
function newBuild() {
  const source = path.join(scratch, 'source');
  fs.rmSync(source, { recursive: true, force: true });
  fs.cpSync(path.join(repo, 'app/web/site'), source, { recursive: true });
  fs.appendFileSync(path.join(source, 'index.html'), `<!-- build ${++builds} -->\n`);
  const listed = fs.readFileSync(path.join(root, 'sw.js'), 'utf8').matchAll(/'([^']+)': '[0-9a-f]{64}'/g);
  execFileSync('cmake', [`-DSOURCE=${source}`, `-DSITE=${root}`,
    `-DADS=${path.join(repo, 'config/ads_default.json')}`, `-DFILES=${[...listed].map((m) => m[1]).join('|')}`,
    '-P', path.join(repo, 'app/web/Site.cmake')]);
  return `build ${builds}`;
}

const offlineCopy = (page) => page.evaluate(async () => {
  if (!navigator.serviceWorker.controller) return null;
  const keys = (await caches.keys()).filter((k) => k.startsWith('flitter-') && k !== 'flitter-handover');
  return keys.length === 1 ? keys[0] : null;
});

// A returning player's page on the home screen, with its offline copy stored.
async function homeScreen() {
  const opened = await openPage(browser, new URL(server.url).origin, phone);
  const { page } = opened;
  page.setDefaultTimeout(60000);
  await page.goto(faster(server.url));
  await waitForGame(page);
  await page.evaluate(() => {
    for (const [k, v] of Object.entries({ P: 1, HintScreen: 1, FirstTimeUser: 1 }))
      localStorage.setItem(`/data/prefs.sqlite#${k}`, String(v));
  });
  await page.reload();
  await waitForGame(page);
  await reach(page, 'PlayBtn', { timeout: 60000 });
  await until('the offline copy', () => offlineCopy(page));
  return opened;
}

// The page shown again looks for a new build; its worker stores it and takes over.
async function publish(page) {
  const before = await offlineCopy(page);
  const marker = newBuild();
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await until('the new build stored', async () => {
    const now = await offlineCopy(page);
    return now && now !== before;
  });
  return marker;
}

const offered = (page) => page.evaluate(() => {
  const offer = document.getElementById('update');
  return !!offer && !offer.hidden && getComputedStyle(offer).display !== 'none';
});

test('a new build is not offered mid-level; back home it is, and taken at once loses nothing', async () => {
  const { page, close } = await homeScreen();
  try {
    await touch(page, 'PlayBtn');
    await reach(page, 'Hint_Btn');
    const marker = await publish(page);
    // The new worker controls the page now; mid-level the game goes on as it was.
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(await offered(page), false, 'offered mid-level');
    await touch(page, 'Hint_Btn');
    await until('a hint spent', async () => (await json(page, 'state')).prefs.Hint === 2);

    await touch(page, 'Pause_Btn');
    await reach(page, 'Home_Btn');
    await touch(page, 'Home_Btn');
    // Home may bring a full-screen ad first, closed by touch; the offer waits for it.
    await until('the offer on the home screen', async () => {
      if ((await json(page, 'buttons')).includes('Ad_Close')) await touch(page, 'Ad_Close');
      return offered(page);
    }, { every: 250 });
    assert.equal((await json(page, 'state')).scene, 'home');
    if (process.env.FLITTER_SHOTS) {
      fs.mkdirSync(process.env.FLITTER_SHOTS, { recursive: true });
      await page.screenshot({ path: path.join(process.env.FLITTER_SHOTS, 'update-offer.png') });
    }
    const kept = (await json(page, 'state')).prefs;
    await Promise.all([page.waitForNavigation(), page.tap('#update-now')]);
    await waitForGame(page);
    assert.match(await page.content(), new RegExp(marker));
    await reach(page, 'PlayBtn', { timeout: 60000 });
    assert.deepEqual((await json(page, 'state')).prefs, kept);
    assert.equal(await offered(page), false, 'offered again after the update');
  } finally {
    await close();
  }
});

test('Later leaves the new build for the next load', async () => {
  const { page, close } = await homeScreen();
  try {
    const marker = await publish(page);
    await until('the offer', () => offered(page));
    await page.tap('#update-later');
    await until('the offer gone', async () => !(await offered(page)));
    // Still this build, playing on.
    assert.doesNotMatch(await page.content(), new RegExp(marker));
    await reach(page, 'PlayBtn');
    await page.reload();
    await waitForGame(page);
    assert.match(await page.content(), new RegExp(marker));
  } finally {
    await close();
  }
});
