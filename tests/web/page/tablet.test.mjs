// A tablet held upright: its portrait layout would set the largest board's tiles 25 CSS pixels
// apart, under what a finger hits, so the page asks to turn it as on a phone and holds the game;
// held sideways the tiles are over 36 pixels apart. A window, or a touch screen wide enough,
// keeps the portrait layout.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import { faster, json, openPage, reach, touch, until, waitForGame } from './harness.mjs';
import { servedSiteAndBrowser } from './served.mjs';

const live = servedSiteAndBrowser();

const tablet = (width, height) => ({
  width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: width > height,
});
const turnShown = (page) => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');

// The smallest distance between neighbouring tiles of the board, in CSS pixels.
async function tilePitch(page) {
  const { rows, columns } = await json(page, 'board');
  const at = async (r, c) => json(page, `where ${r} ${c}`);
  const origin = await at(0, 0), right = await at(0, 1), below = await at(1, 0);
  assert.ok(rows > 1 && columns > 1);
  return Math.min(Math.hypot(right.x - origin.x, right.y - origin.y), Math.hypot(below.x - origin.x, below.y - origin.y));
}

for (const [width, height] of [[768, 1024], [820, 1180]]) {
  test(`a ${width} x ${height} tablet upright is asked to turn; sideways the largest board's tiles are a finger apart`, async () => {
    const { page, close } = await openPage(live.browser, live.origin, tablet(height, width));
    page.setDefaultTimeout(60000);
    try {
      await page.goto(faster(live.site.url));
      await waitForGame(page);
      // A returning player on level 41, the 10 x 14 board.
      await page.evaluate(() => {
        for (const [k, v] of Object.entries({ P: 1, HintScreen: 1, FirstTimeUser: 1, Current_Level: 41 }))
          localStorage.setItem(`/data/prefs.sqlite#${k}`, String(v));
      });
      await page.reload();
      await waitForGame(page);
      await reach(page, 'PlayBtn', { timeout: 60000 });
      await touch(page, 'PlayBtn');
      await reach(page, 'Hint_Btn');
      assert.equal((await json(page, 'board')).band, '10x14');
      const sideways = await tilePitch(page);
      assert.ok(sideways >= 36, `held sideways the tiles are ${sideways} CSS px apart`);
      assert.equal(await turnShown(page), false);

      await page.setViewport(tablet(width, height));
      await until('the request to turn', () => turnShown(page));
      assert.match(await page.$eval('#turn', (e) => e.innerText), /Turn your tablet sideways/);
      await until('the game held', async () => (await json(page, 'app')).paused === true);
      await page.setViewport(tablet(height, width));
      await until('the request gone', async () => !(await turnShown(page)));
      // Back, the game may show the app-open ad first (as after any time away): closed by touch.
      await until('the game back', async () => {
        if ((await json(page, 'app')).paused === false && !(await json(page, 'buttons')).includes('Ad_Close')) return true;
        if ((await json(page, 'buttons')).includes('Ad_Close')) await touch(page, 'Ad_Close');
        return false;
      }, { every: 250 });
      await reach(page, 'Hint_Btn');
    } finally {
      await close();
    }
  });
}

test('a window, or a touch screen 1100 CSS px wide or more, keeps the portrait layout', async () => {
  for (const viewport of [
    { width: 768, height: 1024, deviceScaleFactor: 1, isMobile: false, hasTouch: false, isLandscape: false },
    { ...tablet(1200, 1600), deviceScaleFactor: 1 },
  ]) {
    const { page, close } = await openPage(live.browser, live.origin, viewport);
    page.setDefaultTimeout(60000);
    try {
      await page.goto(faster(live.site.url));
      await waitForGame(page);
      await reach(page, 'toggle', { timeout: 60000 });
      assert.equal(await turnShown(page), false, JSON.stringify(viewport));
      const [w, h] = (await json(page, 'app')).screen;
      assert.ok(h > w, `a portrait screen (${w} x ${h})`);
    } finally {
      await close();
    }
  }
});
