// What another tab of the same site does to the storage the game keeps its progress in: room it
// frees lets a refused save be made at once, even in a tab that is hidden and held; Music and
// Sound switched there set the volumes here.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { faster, json, openPage, phone, reach, touch, until, waitForGame } from './harness.mjs';
import { servedSiteAndBrowser } from './served.mjs';

const foreign = [];
const live = servedSiteAndBrowser({ watch: foreign });

const prefix = '/data/prefs.sqlite#';
const returning = { P: 1, HintScreen: 1, FirstTimeUser: 1, Hint: 3, Reset: 3, Current_Level: 1 };

async function tab(context, url, prepare) {
  const opened = await openPage(live.browser, live.origin, phone, { context });
  opened.page.setDefaultTimeout(60000);
  if (prepare) await opened.page.evaluateOnNewDocument(prepare);
  await opened.page.goto(url);
  return opened;
}

async function game(context, prepare) {
  const opened = await tab(context, faster(live.site.url), prepare);
  await waitForGame(opened.page);
  return opened;
}

const storedItem = (page, key) => page.evaluate((k) => localStorage.getItem(k), prefix + key);

const noticeShown = async (page) => {
  try {
    await json(page, 'where Unsaved_Notice_Card');
    return true;
  } catch {
    return false;
  }
};

test('room freed in another tab: a refused save is made at once, in a hidden tab too', async () => {
  const context = await live.browser.createBrowserContext();
  try {
    // A tab whose storage is full: the first start's values cannot be kept.
    const full = await game(context, () => {
      window.storageFull = true;
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (window.storageFull && this === window.localStorage)
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    });
    await until('the not-saved notice', () => noticeShown(full.page));
    // Another page of the site, in front: the game's tab is hidden and held, so its own
    // retries every few seconds do not run.
    const other = await tab(context, new URL('manifest.webmanifest', live.site.url).href);
    await other.page.bringToFront();
    await until('the game held', async () => (await json(full.page, 'app')).paused === true);
    await other.page.evaluate(() => localStorage.setItem('left-by-another-site-page', 'x'.repeat(1000)));
    assert.equal(await storedItem(other.page, 'FirstTimeUser'), null, 'still full');

    // The storage has room again once the other tab takes its item away, and says so.
    await full.page.evaluate(() => { window.storageFull = false; });
    await other.page.evaluate(() => localStorage.removeItem('left-by-another-site-page'));
    await until('the refused values stored', async () => await storedItem(other.page, 'FirstTimeUser') === '1',
      { timeout: 10000 });
    assert.equal((await json(full.page, 'app')).paused, true, 'made while held, not by a timed retry');
    assert.equal(await storedItem(other.page, 'Hint'), '3');
    assert.equal(await storedItem(other.page, 'Music'), '1');

    await full.page.bringToFront();
    await until('the notice gone', async () => !(await noticeShown(full.page)));
    assert.deepEqual(full.logs.filter((l) => /pageerror|Aborted/.test(l)), []);
  } finally {
    await context.close();
  }
});

// A settings switch touched until its value is stored: an ad that came over the settings (the
// app-open ad, when the tab comes back to the front) is closed first.
async function flip(page, name, key, value) {
  let touched = false;
  await until(`${key} ${value} stored`, async () => {
    if (await storedItem(page, key) === value) return true;
    const shown = await json(page, 'buttons');
    if (shown.includes('Ad_Close')) {
      await touch(page, 'Ad_Close');
      touched = false;
    } else if (!touched && shown.includes(name)) {
      await touch(page, name);
      touched = true;
    }
    return false;
  }, { every: 250 });
}

test('Music and Sound switched in another tab set this tab\'s volumes', async () => {
  const context = await live.browser.createBrowserContext();
  try {
    const here = await game(context);
    await here.page.evaluate((stored) => {
      for (const [k, v] of Object.entries(stored)) localStorage.setItem(`/data/prefs.sqlite#${k}`, String(v));
    }, returning);
    await here.page.reload();
    await waitForGame(here.page);
    await reach(here.page, 'PlayBtn', { timeout: 60000 });
    const volumes = async () => {
      const { audio } = await json(here.page, 'state');
      return [audio.musicVolume, audio.soundVolume];
    };
    assert.deepEqual(await volumes(), [1, 1]);

    // The other tab switches them in its settings; this one, shown again, sounds so.
    const there = await game(context);
    await reach(there.page, 'PlayBtn', { timeout: 60000 });
    await touch(there.page, 'PlayBtn');
    await reach(there.page, 'Setting_Btn');
    await touch(there.page, 'Setting_Btn');
    for (const { switched, heard } of [
      { switched: [['Music_On_Off_Btn', 'Music', '0'], ['Sound_On_Off_Btn', 'Sound', '0']], heard: [0, 0] },
      { switched: [['Music_On_Off_Btn', 'Music', '1']], heard: [1, 0] },
    ]) {
      await there.page.bringToFront();
      for (const [name, key, value] of switched) await flip(there.page, name, key, value);
      // Back in front, this tab may show the app-open ad first, which holds its game.
      await here.page.bringToFront();
      await until(`this tab's volumes at ${heard}`, async () => {
        const now = await volumes();
        if (now[0] === heard[0] && now[1] === heard[1]) return true;
        if ((await json(here.page, 'buttons')).includes('Ad_Close')) await touch(here.page, 'Ad_Close');
        return false;
      }, { timeout: 20000, every: 250 });
    }
    // Nothing here switched them back meanwhile.
    assert.equal(await storedItem(here.page, 'Music'), '1');
    assert.equal(await storedItem(here.page, 'Sound'), '0');
  } finally {
    await context.close();
  }
});

test('no request of the pages or their service worker left the page\'s origin', () => {
  assert.deepEqual(foreign, []);
});
