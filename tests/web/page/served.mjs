// The built site served on 127.0.0.1 and a Chromium, made before a test file's tests and ended
// after them: the ground most page tests stand on.
import { after, before } from 'node:test';

import { launchBrowser, serveSite, watchWorkers } from './harness.mjs';

// `live.site`, `live.origin` and `live.browser` are there once the file's tests run. With `watch`,
// the service worker's requests to other origins are collected in it.
export function servedSiteAndBrowser({ watch } = {}) {
  const live = {};
  before(async () => {
    live.site = await serveSite();
    live.origin = new URL(live.site.url).origin;
    live.browser = await launchBrowser();
    if (watch) watchWorkers(live.browser, live.origin, watch);
  });
  after(async () => {
    await live.browser?.close();
    await live.site?.close();
  });
  return live;
}
