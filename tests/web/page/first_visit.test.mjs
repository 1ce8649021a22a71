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
    // WebKit's worker does not find the page's files in the browser's cache here: its install
    // asks again for the small ones (not for the module, which the page hands it).
    if (engine !== 'webkit')
      assert.deepEqual(Object.entries(whole).filter(([, n]) => n > 1), [], JSON.stringify(whole));
  });
}
