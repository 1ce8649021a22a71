// Bytes and requests of a first visit to the page, counted by the server, file by file
// (tests/web/page/first_visit.mjs makes the visit).
//
//   node bench/web_first_visit.mjs [--site DIR] [--browser chromium|firefox|webkit]
// WebKit needs a display: run it under xvfb-run.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { firstVisit } from '../tests/web/page/first_visit.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = path.resolve(option('--site', path.join(here, '../build/web/site')));
const engine = option('--browser', 'chromium');
const sent = await firstVisit(site, engine);

let requests = 0, bytes = 0;
const rows = [...sent.entries()].sort((a, b) => b[1].bytes - a[1].bytes);
for (const [name, e] of rows) {
  requests += e.whole + e.unchanged;
  bytes += e.bytes;
  console.log(`${name.padEnd(34)} ${String(e.whole).padStart(2)} whole ${String(e.unchanged).padStart(2)} unchanged ${(e.bytes / 1024).toFixed(1).padStart(8)} KiB`);
}
console.log(`${engine}: ${requests} requests, ${(bytes / 1024).toFixed(1)} KiB sent by the server`);
