// The player's progress in the page when two tabs play at once and when the browser's storage
// refuses writes: each tab follows the other's, a count spent in both is spent twice, a level
// stored by one is not taken back by the other, and a save that fails is said on screen and
// made once the storage takes writes again.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { json, openPage, phone, reach, touch, until, waitForGame } from './harness.mjs';
import { servedSiteAndBrowser } from './served.mjs';

const foreign = [];
const live = servedSiteAndBrowser({ watch: foreign });

async function tab(context, prepare) {
  const opened = await openPage(live.browser, live.origin, phone, { context });
  opened.page.setDefaultTimeout(60000);
  if (prepare) await opened.page.evaluateOnNewDocument(prepare);
  await opened.page.goto(live.site.url);
  await waitForGame(opened.page);
  return opened;
}

const prefsOf = async (page) => (await json(page, 'state')).prefs;

// What the page's storage holds for a key of the game's store.
function stored(page, key) {
  return page.evaluate((k) => {
    for (let i = 0; i < localStorage.length; ++i)
      if (localStorage.key(i).endsWith('#' + k)) return Number(localStorage.getItem(localStorage.key(i)));
    return null;
  }, key);
}

async function onGameScreen(page) {
  await until('the game screen', async () => (await json(page, 'state')).scene === 'main' &&
    (await json(page, 'buttons')).includes('Hint_Btn'));
}

// A first run, by touch: the privacy screen, Play and the hint screen's button.
async function firstRunToGame(page) {
  for (const name of ['toggle', 'Agree', 'PlayBtn', 'Back_btn']) {
    await reach(page, name);
    await touch(page, name);
  }
  await onGameScreen(page);
}

// A tab behind another is hidden, and the game pauses there.
const toFront = (page) => page.bringToFront();

// The hint button touched once on the board, and again only if a full-screen ad that came
// over it took the touch.
async function spendHint(page, left) {
  await until('the board', async () => json(page, 'board'));
  let touched = false;
  await until(`a hint spent (${left} left)`, async () => {
    if ((await prefsOf(page)).Hint === left) return true;
    const shown = await json(page, 'buttons');
    if (shown.includes('Ad_Close')) {
      await touch(page, 'Ad_Close');
      touched = false;
    } else if (!touched && shown.includes('Hint_Btn')) {
      await touch(page, 'Hint_Btn');
      touched = true;
    }
    return false;
  }, { every: 250 });
}

test('two tabs follow each other: a hint spent in each counts, a later level stays', async () => {
  const context = await live.browser.createBrowserContext();
  try {
    const a = await tab(context);
    await firstRunToGame(a.page);
    // The second tab finds consent given and the hint screen seen: Play goes to the game.
    const b = await tab(context);
    await reach(b.page, 'PlayBtn');
    await touch(b.page, 'PlayBtn');
    await onGameScreen(b.page);
    assert.equal((await prefsOf(b.page)).Hint, 3);

    await toFront(a.page);
    await spendHint(a.page, 2);
    await until('B told of A\'s hint', async () => (await prefsOf(b.page)).Hint === 2);
    await toFront(b.page);
    await spendHint(b.page, 1);
    await until('A told of B\'s hint', async () => (await prefsOf(a.page)).Hint === 1);
    assert.equal(await stored(a.page, 'Hint'), 1);

    // Another tab stores level 3 while A plays level 1: A's copy follows and keeps it.
    await b.page.evaluate(() => {
      for (let i = 0; i < localStorage.length; ++i)
        if (localStorage.key(i).endsWith('#Current_Level')) localStorage.setItem(localStorage.key(i), '3');
    });
    await until('A told of level 3', async () => (await prefsOf(a.page)).Current_Level === 3);
    assert.equal((await json(a.page, 'state')).scene, 'main');
    assert.deepEqual([...a.logs, ...b.logs].filter((l) => /pageerror|Aborted/.test(l)), []);
  } finally {
    await context.close();
  }
});

test('a save the storage refuses is said on screen, and made once the storage takes it', async () => {
  const context = await live.browser.createBrowserContext();
  try {
    const full = await tab(context, () => {
      window.storageFull = true;
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (window.storageFull && this === window.localStorage)
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    });
    const page = full.page;
    const noticeShown = async () => {
      try {
        await json(page, 'where Unsaved_Notice_Card');
        return true;
      } catch {
        return false;
      }
    };
    // The first start's values cannot be kept: said at once, over the home screen.
    await until('the not-saved notice', noticeShown);
    await firstRunToGame(page);
    await spendHint(page, 2);
    assert.equal(await noticeShown(), true);
    assert.equal(await stored(page, 'Hint'), null);
    if (process.env.FLITTER_SHOTS) {
      fs.mkdirSync(process.env.FLITTER_SHOTS, { recursive: true });
      await page.screenshot({ path: path.join(process.env.FLITTER_SHOTS, 'not-saved.png') });
    }
    assert.equal(full.logs.filter((l) => /QuotaExceededError/.test(l)).length, 1, full.logs.join('\n'));

    // The storage takes writes again: within a few seconds what waited is stored, and the
    // notice goes.
    await page.evaluate(() => { window.storageFull = false; });
    await until('the notice gone', async () => !(await noticeShown()), { timeout: 20000 });
    const later = await tab(context);
    assert.deepEqual(await prefsOf(later.page), await prefsOf(page));
    assert.equal((await prefsOf(later.page)).Hint, 2);
    assert.equal((await prefsOf(later.page)).P, 1);
  } finally {
    await context.close();
  }
});

test('no request of the pages or their service worker left the page\'s origin', () => {
  assert.deepEqual(foreign, []);
});
