// The page as a phone player meets it: a canvas that stays within its pixel limit however large
// the page, and what the page lays over the game.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  json, launchBrowser, openPage, phone, reach, serveSite, touch, until, waitForGame,
} from './harness.mjs';

let site, browser;

before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

const mostCanvasPixels = 4096 * 4096;

// A returning player's store, so a page goes straight to the home screen.
async function returning(page, extra = {}) {
  await page.evaluate((stored) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(`/data/prefs.sqlite#${k}`, String(v));
  }, { P: 1, HintScreen: 1, FirstTimeUser: 1, ...extra });
  await page.reload();
  await waitForGame(page);
}

async function canvasSize(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height };
  });
}

describe('the canvas', () => {
  test('holds at most 4096 x 4096 pixels on a huge page, drawn scaled, and touches still land', async () => {
    const cases = [
      { width: 8000, height: 8000, deviceScaleFactor: 1 },
      { width: 3000, height: 2000, deviceScaleFactor: 2 },
    ];
    for (const viewport of cases) {
      const { page, close } = await openPage(browser, new URL(site.url).origin,
        { ...viewport, isMobile: false, hasTouch: true, isLandscape: true });
      page.setDefaultTimeout(60000);
      try {
        await page.goto(site.url);
        await waitForGame(page);
        await returning(page);
        await reach(page, 'PlayBtn', { timeout: 60000 });
        const size = await canvasSize(page);
        const label = `${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor}x`;
        assert.ok(size.width * size.height <= mostCanvasPixels, `${label}: ${size.width}x${size.height}`);
        assert.ok(size.width * size.height >= mostCanvasPixels * 0.99, `${label}: not needlessly small`);
        assert.equal(size.cssWidth, viewport.width, `${label}: the canvas fills the page`);
        assert.ok(Math.abs(size.width / size.height - viewport.width / viewport.height) < 0.01,
          `${label}: the page's shape`);
        // Presses map through the scaling: Play, touched where the game shows it, starts a level.
        await touch(page, 'PlayBtn');
        await until('the game screen', async () => (await json(page, 'state')).scene === 'main');
      } finally {
        await close();
      }
    }
  });

  test('a phone keeps its device pixels, up to two to one', async () => {
    const { page, close } = await openPage(browser, new URL(site.url).origin, phone);
    try {
      await page.goto(site.url);
      await waitForGame(page);
      await until('a sized canvas', async () => (await canvasSize(page)).width > 300);
      const size = await canvasSize(page);
      assert.deepEqual([size.width, size.height], [phone.width * 2, phone.height * 2]);
    } finally {
      await close();
    }
  });
});
