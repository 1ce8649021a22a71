// Screenshots of the page to look at, by hand: the home screen and a 10 x 14 board, on the phone
// (844 x 390 at three device pixels to one, touch), the phone and a 768 x 1024 tablet held
// upright, and on a 1280 x 720 desktop page.
//   node tests/web/page/screenshots.mjs [OUT_DIR]   (default build/web/screenshots)
import fs from 'node:fs';
import path from 'node:path';

import {
  desktop, json, launchBrowser, openPage, phone, reach, repo, serveSite, touch, until, waitForGame,
} from './harness.mjs';

const out = path.resolve(process.argv[2] || path.join(repo, 'build/web/screenshots'));
fs.mkdirSync(out, { recursive: true });

async function settle(page) {
  await new Promise((r) => setTimeout(r, 1500));
}

async function shoot(browser, origin, url, name, viewport) {
  const { page, foreign, close } = await openPage(browser, origin, viewport);
  await page.goto(url);
  await waitForGame(page);
  // A returning player: consent given, the hint screen seen, level 41 (the 10 x 14 board).
  await page.evaluate(() => {
    const stored = { P: 1, HintScreen: 1, FirstTimeUser: 1, Current_Level: 41 };
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(`/data/prefs.sqlite#${k}`, String(v));
  });
  await page.reload();
  await waitForGame(page);
  // A phone held upright is asked to turn and the game waits: that page is what it shows.
  if (viewport.isMobile && !viewport.isLandscape) {
    await settle(page);
    await page.screenshot({ path: path.join(out, `${name}-turn.png`) });
    await close();
    return;
  }
  await reach(page, 'PlayBtn', { timeout: 60000 });
  await settle(page);
  await page.screenshot({ path: path.join(out, `${name}-home.png`) });
  await touch(page, 'PlayBtn');
  await until('the 10 x 14 board', async () => (await json(page, 'board')).band === '10x14',
    { timeout: 60000 });
  await reach(page, 'Hint_Btn', { timeout: 60000 });
  await settle(page);
  await page.screenshot({ path: path.join(out, `${name}-board.png`) });
  if (foreign.length) throw new Error(`requests to other hosts: ${foreign.join(', ')}`);
  await close();
}

const site = await serveSite();
const browser = await launchBrowser();
try {
  const origin = new URL(site.url).origin;
  await shoot(browser, origin, site.url, 'phone', phone);
  await shoot(browser, origin, site.url, 'portrait',
    { ...phone, width: phone.height, height: phone.width, isLandscape: false });
  await shoot(browser, origin, site.url, 'tablet-upright',
    { width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false });
  await shoot(browser, origin, site.url, 'desktop', desktop);
} finally {
  await browser.close();
  await site.close();
}
console.log(`screenshots in ${out}`);
