// The page as a phone player meets it: a canvas that stays within its pixel limit however large
// the page, and what the page lays over the game.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { json, openPage, phone, reach, touch, until, waitForGame } from './harness.mjs';
import { servedSiteAndBrowser } from './served.mjs';

const live = servedSiteAndBrowser();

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
      const { page, close } = await openPage(live.browser, live.origin,
        { ...viewport, isMobile: false, hasTouch: true, isLandscape: true });
      page.setDefaultTimeout(60000);
      try {
        await page.goto(live.site.url);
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
    const { page, close } = await openPage(live.browser, live.origin, phone);
    try {
      await page.goto(live.site.url);
      await waitForGame(page);
      await until('a sized canvas', async () => (await canvasSize(page)).width > 300);
      const size = await canvasSize(page);
      assert.deepEqual([size.width, size.height], [phone.width * 2, phone.height * 2]);
    } finally {
      await close();
    }
  });
});

// The full-screen button's rectangle on the page, or null while it is not shown.
async function fullscreenButton(page) {
  return page.evaluate(() => {
    const b = document.getElementById('fullscreen');
    if (b.hidden || getComputedStyle(b).display === 'none') return null;
    const r = b.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });
}

// The controls whose own rectangles lie under a rectangle of the page (a grid of points, 4 px
// apart; a tile's reach into the gap around it is not its rectangle).
async function controlsUnder(page, r) {
  const found = new Set();
  for (let y = r.top; y <= r.bottom; y += 4)
    for (let x = r.left; x <= r.right; x += 4) {
      const { control } = await json(page, `under ${x.toFixed(1)} ${y.toFixed(1)}`);
      if (control) found.add(control);
    }
  return [...found];
}

describe('what the page lays over the game', () => {
  test('the full-screen button covers no control of the home screen on two phones, and is gone on the game screen', async () => {
    const small = { ...phone, width: 667, height: 375, deviceScaleFactor: 2 };
    for (const viewport of [phone, small]) {
      const { page, close } = await openPage(live.browser, live.origin, viewport);
      page.setDefaultTimeout(60000);
      try {
        await page.goto(live.site.url);
        await waitForGame(page);
        await returning(page, { Current_Level: 41 });
        await reach(page, 'PlayBtn', { timeout: 60000 });
        const label = `${viewport.width}x${viewport.height}`;
        const button = await fullscreenButton(page);
        assert.ok(button, `${label}: shown`);
        assert.deepEqual(await controlsUnder(page, button), [], `${label}: the home screen`);
        await touch(page, 'PlayBtn');
        await until('the 10 x 14 board', async () => (await json(page, 'board')).band === '10x14');
        await reach(page, 'Hint_Btn');
        assert.equal(await fullscreenButton(page), null, `${label}: gone on the game screen`);
      } finally {
        await close();
      }
    }
  });

  test('under a full-screen ad the full-screen button is gone, and a tap there does not go full screen', async () => {
    const { page, close } = await openPage(live.browser, live.origin, phone);
    page.setDefaultTimeout(60000);
    try {
      await page.goto(live.site.url);
      await waitForGame(page);
      const shown = await fullscreenButton(page);
      assert.ok(shown, 'shown before the ad');
      // A first visit: the start-up interstitial comes over the loading screen.
      await until('the start-up ad', async () => (await json(page, 'buttons')).includes('Ad_Close'),
        { timeout: 60000 });
      assert.equal(await fullscreenButton(page), null, 'hidden under the ad');
      await page.touchscreen.tap((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
      await new Promise((r) => setTimeout(r, 300));
      assert.equal(await page.evaluate(() => !!document.fullscreenElement), false);
      await touch(page, 'Ad_Close');
      await until('the button back', async () => (await fullscreenButton(page)) !== null);
    } finally {
      await close();
    }
  });

  test('Quit and Yes end on a screen of its own whose button plays again', async () => {
    const { page, close } = await openPage(live.browser, live.origin, phone);
    page.setDefaultTimeout(60000);
    try {
      await page.goto(live.site.url);
      await waitForGame(page);
      await returning(page);
      await reach(page, 'PlayBtn', { timeout: 60000 });
      await touch(page, 'PlayBtn');
      await reach(page, 'Pause_Btn');
      await touch(page, 'Pause_Btn');
      await reach(page, 'Quit_Btn');
      await touch(page, 'Quit_Btn');
      await reach(page, 'Exit_Yes_Btn');
      await touch(page, 'Exit_Yes_Btn');
      const ended = await until('the ended screen', () => page.evaluate(() => {
        const e = document.getElementById('ended');
        if (e.hidden) return null;
        // What lies on top in the middle of the page and at the exit dialog's buttons.
        const top = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
        return { covers: e.contains(top), text: e.textContent, full: getComputedStyle(document.getElementById('fullscreen')).display !== 'none' };
      }));
      assert.ok(ended.covers, 'over the frozen game');
      assert.match(ended.text, /ended/);
      assert.equal(ended.full, false, 'no full-screen button over it');
      await Promise.all([page.waitForNavigation({ timeout: 60000 }), page.tap('#again')]);
      await waitForGame(page);
      await reach(page, 'PlayBtn', { timeout: 60000 });
    } finally {
      await close();
    }
  });

  test('a phone held upright is asked to turn, the game held meanwhile, and plays once turned', async () => {
    const { page, close } = await openPage(live.browser, live.origin, phone);
    page.setDefaultTimeout(60000);
    try {
      await page.goto(live.site.url);
      await waitForGame(page);
      await returning(page);
      await reach(page, 'PlayBtn', { timeout: 60000 });
      await touch(page, 'PlayBtn');
      await reach(page, 'Hint_Btn');
      const turnShown = () => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
      assert.equal(await turnShown(), false);
      await page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: false });
      await until('the request to turn', turnShown);
      await until('the game held', async () => (await json(page, 'app')).paused === true);
      const held = (await json(page, 'state')).timer.timeLeft;
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal((await json(page, 'state')).timer.timeLeft, held, 'the countdown waits');
      await page.setViewport(phone);
      await until('the game back', async () => (await json(page, 'app')).paused === false);
      assert.equal(await turnShown(), false);
      await reach(page, 'Hint_Btn');
    } finally {
      await close();
    }
  });
});
