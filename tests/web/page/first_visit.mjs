// A first visit to the page, counted by the server: a fresh browser profile loads the site,
// the game starts and the service worker stores its offline copy. What each file cost: how
// often it was sent whole (200) or answered "unchanged" (304), and its bytes.
// Chromium and Firefox through puppeteer-core; WebKit as Debian's MiniBrowser under
// WebKitWebDriver (webkit2gtk-driver), which needs a display (xvfb-run).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { startServer } from '../../../app/web/serve.mjs';

export const firefoxPath = process.env.FLITTER_FIREFOX || '/usr/bin/firefox-esr';

// The MiniBrowser to drive, or null when WebKitGTK's is not installed or there is no display.
export function miniBrowserPath() {
  if (!process.env.DISPLAY) return null;
  const lib = '/usr/lib/x86_64-linux-gnu';
  if (!fs.existsSync(lib)) return null;
  return fs.readdirSync(lib).filter((d) => d.startsWith('webkit2gtk-4'))
    .map((d) => path.join(lib, d, 'MiniBrowser')).find((f) => fs.existsSync(f)) || null;
}

// Resolves to a Map from each path asked for to { whole, unchanged, bytes }.
export async function firstVisit(site, engine) {
  const sent = new Map();  // path -> { whole, unchanged, bytes }
  const server = await startServer({ root: site });
  server.server.prependListener('request', (req, res) => {
    const name = new URL(req.url, 'http://x').pathname;
    let bytes = 0;
    const write = res.write.bind(res), end = res.end.bind(res);
    res.write = (chunk, ...rest) => { if (chunk) bytes += Buffer.byteLength(chunk); return write(chunk, ...rest); };
    res.end = (chunk, ...rest) => {
      if (chunk && typeof chunk !== 'function') bytes += Buffer.byteLength(chunk);
      return end(chunk, ...rest);
    };
    res.on('finish', () => {
      const entry = sent.get(name) || { whole: 0, unchanged: 0, bytes: 0 };
      if (res.statusCode === 304) entry.unchanged += 1;
      else entry.whole += 1;
      entry.bytes += bytes;
      sent.set(name, entry);
    });
  });

  // In the page: the game started and the worker's copy complete.
  const ready = `(async () => {
    if (!(window.flitter && window.flitter.started)) return false;
    if (!navigator.serviceWorker || !navigator.serviceWorker.controller) return false;
    const keys = await caches.keys();
    if (keys.length !== 1) return false;
    const stored = await (await caches.open(keys[0])).keys();
    return stored.some((r) => r.url.endsWith('flitter.wasm')) && stored.length >= 9;
  })()`;

  async function withPuppeteer(options) {
    const browser = await puppeteer.launch(options);
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.goto(server.url);
      await page.waitForFunction(ready, { timeout: 60000, polling: 200 });
    } finally {
      await browser.close();
    }
  }

  async function withWebKit() {
    const port = 4444 + Math.floor(Math.random() * 1000);
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
    const call = async (method, url, body) => {
      const answer = await fetch(`http://127.0.0.1:${port}${url}`, {
        method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body) });
      const json = await answer.json();
      if (json.value && json.value.error) throw new Error(`${url}: ${json.value.message}`);
      return json.value;
    };
    try {
      for (let i = 0; ; ++i) {
        try { await call('GET', '/status'); break; } catch (e) { if (i > 50) throw e; await new Promise((r) => setTimeout(r, 100)); }
      }
      const miniBrowser = miniBrowserPath();
      const session = await call('POST', '/session', { capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation', '--geometry=1280x720'] } } } });
      const id = session.sessionId;
      try {
        await call('POST', `/session/${id}/url`, { url: server.url });
        const end = Date.now() + 60000;
        for (;;) {
          const done = await call('POST', `/session/${id}/execute/async`, {
            script: `const done = arguments[arguments.length - 1]; ${ready}.then(done, () => done(false));`, args: [] });
          if (done) break;
          if (Date.now() > end) throw new Error('the page did not become ready');
          await new Promise((r) => setTimeout(r, 200));
        }
      } finally {
        await call('DELETE', `/session/${id}`).catch(() => {});
      }
    } finally {
      driver.kill();
    }
  }

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'flitter-visit-'));
  try {
    if (engine === 'chromium') {
      const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--mute-audio'];
      if (process.getuid?.() === 0) flags.push('--no-sandbox');
      await withPuppeteer({ executablePath: process.env.FLITTER_CHROMIUM || '/usr/bin/chromium', headless: false, args: flags });
    } else if (engine === 'firefox') {
      await withPuppeteer({ browser: 'firefox', executablePath: firefoxPath, headless: true });
    } else if (engine === 'webkit') {
      await withWebKit();
    } else {
      throw new Error(`--browser wants chromium, firefox or webkit, not ${engine}`);
    }
  } finally {
    await server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return sent;
}
