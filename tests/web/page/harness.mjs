// Headless Chromium (Debian's chromium, never a downloaded one) driven by puppeteer-core, over
// the built site served on 127.0.0.1: what the page tests and the page benchmark share.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

import { startServer } from '../../../app/web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../../..');

// The site to test: FLITTER_SITE, or the web build's.
export function siteFolder() {
  return path.resolve(process.env.FLITTER_SITE || path.join(repo, 'build/web/site'));
}

export function chromiumPath() {
  return process.env.FLITTER_CHROMIUM || '/usr/bin/chromium';
}

// A phone held sideways: 844 x 390 CSS pixels, three device pixels to one, touch.
export const phone = {
  width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true,
};
export const desktop = {
  width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false, isLandscape: true,
};

// A browser of its own: a fresh profile, no sandbox only as root (Chromium refuses it there),
// nothing fetched in the background. close() also removes the profile.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'flitter-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--mute-audio',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromiumPath(),
      headless: false,  // --headless above, as given
      args,
      protocolTimeout: 120000,
    });
  } catch (e) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// A page address with the game's clock running `timeScale` times as fast (at most 16): a test
// that only walks through screens waits that much less for them.
export function faster(url, timeScale = 4) {
  const address = new URL(url);
  address.searchParams.set('timeScale', String(timeScale));
  return address.href;
}

export async function serveSite(port = 0) {
  return startServer({ root: siteFolder(), port });
}

// A page of the site in a browser context of its own (its own storage and service worker; or
// the browser's own with `shared`, or one the caller holds in `context`), with every request
// checked: one for any other origin is refused and written down in `foreign` (a test then fails
// on it). close() ends the context it made.
export async function openPage(browser, origin, viewport = phone, { shared = false, context: held } = {}) {
  const context = shared || held ? null : await browser.createBrowserContext();
  const page = await (held || context || browser).newPage();
  const foreign = [];
  const allowed = (url) => url.startsWith('data:') || url.startsWith('blob:') ||
    new URL(url).origin === origin;
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (allowed(request.url())) return request.continue();
    foreign.push(request.url());
    return request.abort('blockedbyclient');
  });
  const logs = [];
  page.on('console', (m) => logs.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => logs.push(`pageerror: ${e.message}`));
  await page.setViewport(viewport);
  return { page, foreign, logs, close: () => (context ? context.close() : page.close()) };
}

// Requests the service worker makes, with the page's: the worker runs in a target of its own.
export function watchWorkers(browser, origin, foreign) {
  browser.on('targetcreated', async (target) => {
    if (target.type() !== 'service_worker') return;
    try {
      const session = await target.createCDPSession();
      await session.send('Network.enable');
      session.on('Network.requestWillBeSent', (e) => {
        const url = e.request.url;
        if (!url.startsWith('data:') && new URL(url).origin !== origin) foreign.push(url);
      });
    } catch {
      // a worker gone before it could be watched made no request
    }
  });
}

// The game's read-only hook: an answer of the driver's ("board", "state", "where ...").
export async function command(page, line) {
  const answer = await page.evaluate((l) => window.flitter && window.flitter.command(l), line);
  if (answer === null || answer === undefined) throw new Error(`the game did not answer "${line}"`);
  if (answer.startsWith('error:')) throw new Error(`"${line}": ${answer}`);
  return answer;
}

export async function json(page, line) {
  return JSON.parse(await command(page, line));
}

export async function waitForGame(page, timeout = 60000) {
  await page.waitForFunction(() => window.flitter && window.flitter.started, { timeout });
}

// Waits until `check` (run in node on the game's answers) holds.
export async function until(what, check, { timeout = 30000, every = 100 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last instanceof Error ? ': ' + last.message : ''}`);
    await new Promise((r) => setTimeout(r, every));
  }
}

// Touches the page where the game shows an object ("where NAME") or a tile ("where ROW COL").
export async function touch(page, target) {
  const at = await json(page, `where ${target}`);
  await page.touchscreen.tap(at.x, at.y);
  return at;
}

// Waits until the game shows a control by `name` that takes presses, closing by touch any
// full-screen ad that comes first (the start-up interstitial comes over the loading screen).
export async function reach(page, name, { timeout = 40000 } = {}) {
  await until(name, async () => {
    const shown = await json(page, 'buttons');
    if (shown.includes(name)) return true;
    if (shown.includes('Ad_Close')) await touch(page, 'Ad_Close');
    return false;
  }, { timeout, every: 250 });
}

// Pixels of the canvas that differ from its most common colour, as a share of all.
export async function canvasVariety(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const copy = document.createElement('canvas');
    copy.width = 96;
    copy.height = 48;
    const c = copy.getContext('2d');
    c.drawImage(canvas, 0, 0, copy.width, copy.height);
    const data = c.getImageData(0, 0, copy.width, copy.height).data;
    const counts = new Map();
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] >> 4) << 8 | (data[i + 1] >> 4) << 4 | (data[i + 2] >> 4);
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const most = Math.max(...counts.values());
    return { colours: counts.size, share: 1 - most / (data.length / 4) };
  });
}
