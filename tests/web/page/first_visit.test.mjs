// A first visit asks for each file once in every engine here: Chromium, Firefox ESR and WebKitGTK
// (each skipped where it is not installed; WebKit also needs a display, as under xvfb-run).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { firefoxPath, firstVisit, miniBrowserPath } from './first_visit.mjs';
import { siteFolder } from './harness.mjs';

const sentWhole = (sent) => Object.fromEntries([...sent].map(([name, e]) => [name, e.whole]));

for (const [engine, missing] of [
  ['chromium', false],
  ['firefox', !fs.existsSync(firefoxPath) && `no ${firefoxPath}`],
  ['webkit', !miniBrowserPath() && 'no MiniBrowser (webkit2gtk-driver) or no display'],
]) {
  test(`${engine}: each file once on a first visit`, { skip: missing }, async () => {
    const whole = sentWhole(await firstVisit(siteFolder(), engine));
    assert.equal(whole['/flitter.wasm'], 1, JSON.stringify(whole));
    assert.ok(whole['/flitter.js'] >= 1 && whole['/sw.js'] === 1, JSON.stringify(whole));
    // The large install icons wait for an install.
    assert.equal(whole['/icons/icon-512.png'] ?? 0, 0, JSON.stringify(whole));
    assert.equal(whole['/icons/icon-maskable-512.png'] ?? 0, 0, JSON.stringify(whole));
    // WebKit's automation session, as a private window, keeps no HTTP cache: its worker asks
    // again for what the browser loaded itself (the page, page.js, the icon), but not for what
    // the page fetched and handed over (the module, the game's script, the fonts).
    const again = engine === 'webkit' ? new Set(['/', '/page.js', '/icons/icon-192.png']) : new Set();
    assert.deepEqual(Object.entries(whole).filter(([name, n]) => n > 1 && !again.has(name)), [],
      JSON.stringify(whole));
  });
}
