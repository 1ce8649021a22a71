// The page in headless Chromium under phone emulation (844 x 390 landscape, three device pixels
// to one, touch): it draws, plays by touch, keeps progress over a reload, loads and runs from
// its service worker with the network off, closes an ad by touch, and asks nothing of any host
// but its own.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  canvasVariety, command, desktop, faster, json, openPage, phone, reach, serveSite, touch, until,
  waitForGame,
} from './harness.mjs';
import { servedSiteAndBrowser } from './served.mjs';

const foreign = [];
const live = servedSiteAndBrowser({ watch: foreign });

async function phonePage() {
  const opened = await openPage(live.browser, live.origin, phone);
  opened.page.setDefaultTimeout(60000);
  return opened;
}

async function state(page) {
  return json(page, 'state');
}

async function pressable(page) {
  return json(page, 'buttons');
}

// Through the home screen as a player goes on a first run, by touch: the privacy screen's box
// and Agree, Play, the hint screen's button; back on the game screen with its board laid out.
async function reachGame(page) {
  await reach(page, 'toggle');
  await touch(page, 'toggle');
  await reach(page, 'Agree');
  await touch(page, 'Agree');
  await reach(page, 'PlayBtn');
  await touch(page, 'PlayBtn');
  await reach(page, 'Back_btn');
  await touch(page, 'Back_btn');
  await until('the game screen', async () => (await state(page)).scene === 'main' &&
    (await pressable(page)).includes('Hint_Btn'));
  await until('the board', async () => json(page, 'board'));
}

// A joinable pair, as the game's hint marks it: the hint button touched, then its two tiles.
async function playHintedPair(page) {
  await touch(page, 'Hint_Btn');
  const hinted = await until('the hint', async () => {
    const s = await state(page);
    return s.hinted.length === 2 && s.hinted;
  });
  const cells = hinted.map((name) => [Number(name[0]), Number(name.slice(1))]);
  const board = await json(page, 'board');
  assert.equal(board.tiles[cells[0][0]][cells[0][1]], board.tiles[cells[1][0]][cells[1][1]]);
  assert.notEqual(board.tiles[cells[0][0]][cells[0][1]], '');
  for (const [row, column] of cells) await touch(page, `${row} ${column}`);
  await until('both cells empty', async () => {
    const after = await json(page, 'board');
    return cells.every(([row, column]) => after.tiles[row][column] === '');
  });
  return cells;
}

describe('the page on a phone', () => {
  test('the first frame shows the game, not a blank canvas', async () => {
    const { page, foreign: asked, logs, close } = await phonePage();
    await page.goto(live.site.url);
    await waitForGame(page);
    await until('a painted frame', async () => Number(await command(page, 'frames')) > 0);
    const size = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return { width: c.width, height: c.height, css: c.getBoundingClientRect().width };
    });
    assert.equal(size.css, phone.width, 'the canvas fills the width');
    assert.ok(size.width >= phone.width * 2, `drawn for the pixel ratio (${size.width} wide)`);
    const variety = await canvasVariety(page);
    assert.ok(variety.share > 0.02 && variety.colours >= 4,
      `a picture, not one colour: ${JSON.stringify(variety)}\n${logs.join('\n')}`);
    const scroll = await page.evaluate(() => ({
      x: document.documentElement.scrollWidth, y: document.documentElement.scrollHeight,
    }));
    assert.deepEqual(scroll, { x: phone.width, y: phone.height }, 'nothing to scroll');

    // Full screen where the browser allows it: the button asks, then gets out of the way.
    const button = () => page.evaluate(() => ({
      full: !!document.fullscreenElement, hidden: document.getElementById('fullscreen').hidden,
    }));
    assert.deepEqual(await button(), { full: false, hidden: false });
    await page.tap('#fullscreen');
    // The element goes full screen before the browser tells the page so: wait for both.
    await until('full screen, the button hidden', async () => {
      const b = await button();
      return b.full && b.hidden;
    });
    await page.evaluate(() => document.exitFullscreen());
    await until('the button back', async () => !(await button()).hidden);
    assert.deepEqual(asked, []);
    await close();
  });

  test('a joinable pair touched leaves both cells empty, and a reload keeps the progress',
    async () => {
      const { page, foreign: asked, close } = await phonePage();
      await page.goto(faster(live.site.url));
      await waitForGame(page);
      await reachGame(page);
      const before = await state(page);
      await playHintedPair(page);
      const spent = await state(page);
      assert.equal(spent.Score, 1);
      assert.equal(spent.prefs.Hint, before.prefs.Hint - 1, 'the hint is spent');

      await page.reload();
      await waitForGame(page);
      const reloaded = await until('the home screen again', async () => {
        const s = await state(page);
        return s.scene === 'home' && s.prefs.P !== null && s;
      });
      assert.equal(reloaded.prefs.Hint, spent.prefs.Hint, 'the spent hint stays spent');
      assert.equal(reloaded.prefs.P, spent.prefs.P, 'the consent stays given');
      assert.equal(reloaded.prefs.HintScreen, spent.prefs.HintScreen);
      await reach(page, 'PlayBtn');
      assert.ok(!(await pressable(page)).includes('toggle'));
      assert.deepEqual(asked, []);
      await close();
    });

  // A touch screen wide enough for the portrait layout's tiles: a phone or a tablet held upright
  // is asked to turn instead (phone.test.mjs, tablet.test.mjs).
  test('held upright the page takes the portrait layout, and touches still reach their tiles',
    async () => {
      const { page, foreign: asked, close } = await phonePage();
      await page.goto(faster(live.site.url));
      await waitForGame(page);
      await reachGame(page);
      const wide = await json(page, 'where Hint_Btn');
      await page.setViewport({ ...phone, width: 1200, height: 1600, deviceScaleFactor: 1, isLandscape: false });
      await until('a portrait screen', async () => {
        const [width, height] = (await json(page, 'app')).screen;
        return height > width;
      });
      // The side panel moves above the board: its buttons are elsewhere on the page.
      const upright = await json(page, 'where Hint_Btn');
      assert.ok(Math.abs(upright.x - wide.x) > 20 || Math.abs(upright.y - wide.y) > 20,
        `the hint button moved (${JSON.stringify(wide)} -> ${JSON.stringify(upright)})`);
      await playHintedPair(page);
      assert.deepEqual(asked, []);
      await close();
    });

  test('Rate opens the store page in a new tab', async () => {
    const { page, foreign: asked, close } = await phonePage();
    // What the page asks the browser to open, written down instead of opened.
    await page.evaluateOnNewDocument(() => {
      window.opened = [];
      window.open = (url, target) => {
        window.opened.push({ url, target });
        return null;
      };
    });
    await page.goto(faster(live.site.url));
    await waitForGame(page);
    await reach(page, 'toggle');
    await touch(page, 'toggle');
    await reach(page, 'Agree');
    await touch(page, 'Agree');
    await reach(page, 'RateBtn');
    await touch(page, 'RateBtn');
    const opened = await until('an address opened', () =>
      page.evaluate(() => window.opened.length > 0 && window.opened));
    assert.equal(opened.length, 1);
    assert.match(opened[0].url, /^https:\/\/[^/]+\/store\/apps\/details\?id=\S+$/);
    assert.equal(opened[0].target, '_blank');
    assert.deepEqual(asked, []);
    await close();
  });

  test('a full-screen ad shows over the page and closes by touch', async () => {
    const { page, foreign: asked, close } = await phonePage();
    await page.goto(faster(live.site.url));
    await waitForGame(page);
    // The start-up interstitial, over the loading screen.
    const shown = await until('a full-screen ad', async () =>
      (await state(page)).sandbox.presenter.fullScreen, { timeout: 40000 });
    assert.equal(shown.format, 'interstitial');
    await until('its close button', async () => (await pressable(page)).includes('Ad_Close'));
    await touch(page, 'Ad_Close');
    await until('the ad gone', async () => (await state(page)).sandbox.presenter.fullScreen === null);
    await reach(page, 'toggle');  // the privacy screen takes touches again
    assert.deepEqual(asked, []);
    await close();
  });

  test('sound starts at the first touch; a hidden page pauses the app and its sound, a shown ' +
    'one resumes them; offline is no reachability', async () => {
    const { page, foreign: asked, close } = await phonePage();
    const audio = [];  // the states of the page's audio contexts, as the browser reports them
    const cdp = await page.createCDPSession();
    cdp.on('WebAudio.contextCreated', (e) => audio.push(e.context.contextState));
    cdp.on('WebAudio.contextChanged', (e) => audio.push(e.context.contextState));
    await cdp.send('WebAudio.enable');
    await page.goto(live.site.url);
    await waitForGame(page);
    await until('the loading screen', async () => (await state(page)).scene === 'home');
    await new Promise((r) => setTimeout(r, 1000));  // the music asked for, and its clips made
    assert.deepEqual(audio, [], 'no sound before the player touches the page');
    await reach(page, 'toggle');  // the first touch (or the start-up ad's close button)
    await touch(page, 'toggle');  // the home screen's music then plays
    await until('the music playing', () => audio.at(-1) === 'running');
    assert.equal((await json(page, 'app')).paused, false);

    const other = await page.browserContext().newPage();
    await other.bringToFront();
    await until('the app paused', async () => (await json(page, 'app')).paused === true);
    await until('the sound stopped', () => audio.at(-1) === 'suspended');
    await page.bringToFront();
    await until('the app resumed', async () => (await json(page, 'app')).paused === false);
    await until('the music again', () => audio.at(-1) === 'running');
    await other.close();

    await page.setOfflineMode(true);
    await until('no reachability', async () => (await json(page, 'app')).reachability === 'none');
    await until('the no-connection panel', async () =>
      (await state(page)).panels.includes('Internet_Panel'));
    await page.setOfflineMode(false);
    await until('reachable', async () => (await json(page, 'app')).reachability === 'lan');
    assert.deepEqual(asked, []);
    await close();
  });

  test('after one visit the game loads from the service worker with the network off', async () => {
    const { page, foreign: asked, close } = await phonePage();
    await page.goto(live.site.url);
    await waitForGame(page);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await until('the offline copy', () => page.evaluate(async () => {
      const keys = await caches.keys();
      if (keys.length !== 1) return false;
      const cache = await caches.open(keys[0]);
      return (await cache.keys()).length >= 8;
    }));

    // The site's server gone and the browser offline: everything comes from the stored copy.
    const port = live.site.port;
    await live.site.close();
    try {
      await offlineThenOnline(page);
    } finally {
      live.site = await serveSite(port);
    }
    assert.deepEqual(asked, []);
    await close();
  });
});

// Offline from the stored copy, then online with the server still gone.
async function offlineThenOnline(page) {
  await page.setOfflineMode(true);
  await page.reload();
  await waitForGame(page);
  await until('a painted frame', async () => Number(await command(page, 'frames')) > 0);
  assert.ok((await canvasVariety(page)).share > 0.02);
  // The game's own rule: without a connection it says so and waits.
  await until('the no-connection panel', async () =>
    (await state(page)).panels.includes('Internet_Panel'));

  // The device online again, the server still gone: the panel goes and the game plays.
  await page.setOfflineMode(false);
  await until('the panel gone', async () =>
    !(await state(page)).panels.includes('Internet_Panel'));
  await reachGame(page);
  await playHintedPair(page);
}

describe('the page on a desktop', () => {
  test('the mouse presses and the desktop\'s keys act', async () => {
    const { page, foreign: asked, close } = await openPage(live.browser, live.origin,
      desktop);
    await page.goto(faster(live.site.url));
    await waitForGame(page);
    const s = await json(page, 'app');
    assert.deepEqual(s.screen, [desktop.width, desktop.height], 'one pixel to a CSS pixel');
    await reach(page, 'toggle');
    const at = await json(page, 'where toggle');
    await page.mouse.click(at.x, at.y);
    await until('the box ticked', async () => (await state(page)).LoadingManager.toggle === true);
    // The back key, held as a finger holds it: the game reads it as a level over a frame.
    await page.keyboard.press('Escape', { delay: 150 });
    await until('the exit confirmation', async () =>
      (await state(page)).panels.includes('Exit_Panel'));
    assert.deepEqual(asked, []);
    await close();
  });

  test('the site is installable: manifest, icons and a service worker that answers offline',
    async () => {
      // In the browser's own context: a browser offers no install in a private one.
      const { page, foreign: asked, close } = await openPage(live.browser, live.origin,
        desktop, { shared: true });
      await page.goto(live.site.url);
      await waitForGame(page);
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      assert.deepEqual(asked, []);
      await close();
    });
});

test('no request of the page or its service worker left the page\'s origin', () => {
  assert.deepEqual(foreign, []);
});
