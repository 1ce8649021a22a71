// The page's address may run the game's clock faster for tests (?timeScale=N), from 1 to 16
// times; never slower, which would give a player more time, and nothing else taken.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { json, openPage, phone, waitForGame } from './harness.mjs';
import { servedSiteAndBrowser } from './served.mjs';

const live = servedSiteAndBrowser();

test('the time scale is taken from the address within its bounds', async () => {
  const cases = [['', 1], ['?timeScale=4', 4], ['?timeScale=2.5', 2.5], ['?timeScale=0.25', 1],
    ['?timeScale=0', 1], ['?timeScale=100', 16], ['?timeScale=fast', 1], ['?timeScale=NaN', 1]];
  for (const [query, expected] of cases) {
    const { page, foreign, close } = await openPage(live.browser, live.origin, phone);
    try {
      await page.goto(new URL(query, live.site.url).href);
      await waitForGame(page);
      assert.equal((await json(page, 'app')).timeScale, expected, query || 'no query');
      assert.deepEqual(foreign, []);
    } finally {
      await close();
    }
  }
});
