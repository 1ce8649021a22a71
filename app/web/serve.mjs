// Serves the built site on 127.0.0.1: the content types a browser insists on (a wasm module
// compiles while it downloads only as application/wasm; a service worker registers only from a
// JavaScript type), gzip when the browser takes it, and nothing outside the site's folder (a
// link is followed only where it stays inside). Files are streamed; one that cannot be read is
// answered 500, and the server goes on.
//
//   node app/web/serve.mjs [--root DIR] [--port N]    (default build/web/site, port 8080)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

export const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
};

// Already compressed formats gain nothing from gzip.
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.json', '.webmanifest', '.css',
  '.svg', '.ttf', '.txt']);

// The file a request path names inside `root`, or null when it names none or leaves the folder.
// Only the name is looked at here; servedFile() follows the links.
export function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  if (!isInside(root, file)) return null;
  return file;
}

function isInside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

class NotServed extends Error {
  constructor(status, text) {
    super(text);
    this.status = status;
  }
}

function notServed(e) {
  if (e instanceof NotServed) return e;
  // Missing, or a link that leads nowhere or round in circles: there is no such page.
  if (['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG'].includes(e.code))
    return new NotServed(404, 'not found');
  console.error(`serve.mjs: ${e.message}`);
  return new NotServed(500, 'cannot read the file');
}

// The regular file `file` names once every link is followed, and its stat; a link that leads
// out of the real root is not followed (the site's folder is all that is served).
async function servedFile(realRoot, file) {
  let name = file;
  let real = await fs.promises.realpath(file);
  if (!isInside(realRoot, real)) throw new NotServed(404, 'not found');
  let stat = await fs.promises.stat(real);
  if (stat.isDirectory()) {
    name = path.join(file, 'index.html');
    real = await fs.promises.realpath(path.join(real, 'index.html'));
    if (!isInside(realRoot, real)) throw new NotServed(404, 'not found');
    stat = await fs.promises.stat(real);
  }
  if (!stat.isFile()) throw new NotServed(404, 'not found');
  return { name, real, stat };
}

// Compressed bodies by file, kept while the file is unchanged; only files small enough to hold
// whole are compressed (the site's are), a larger one is streamed as it is.
const kGzipLargest = 32 << 20;
const gzipped = new Map();
async function gzipOf(file, stat) {
  const key = `${stat.mtimeMs}:${stat.size}`;
  const kept = gzipped.get(file);
  if (kept && kept.key === key) return kept.body;
  const text = await fs.promises.readFile(file);
  const body = await new Promise((resolve, reject) =>
    zlib.gzip(text, { level: 9 }, (e, out) => (e ? reject(e) : resolve(out))));
  gzipped.set(file, { key, body });
  return body;
}

function answer(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(text + '\n');
}

// Streams `real` as the body. A file that cannot be opened or read is answered 500 while nothing
// has gone out; a read that fails later can only cut the answer short.
async function streamFile(res, real, headers) {
  const handle = await fs.promises.open(real, 'r');
  let first;
  try {
    const buffer = Buffer.alloc(64 << 10);
    const { bytesRead } = await handle.read(buffer, 0, buffer.length, 0);
    first = buffer.subarray(0, bytesRead);
  } catch (e) {
    await handle.close();
    throw e;
  }
  res.writeHead(200, headers);
  if (first.length === 0) {
    await handle.close();
    return res.end();
  }
  res.write(first);
  pipeline(handle.createReadStream({ start: first.length }), res, (e) => {
    if (e && e.code !== 'ERR_STREAM_PREMATURE_CLOSE') console.error(`serve.mjs: ${e.message}`);
  });
}

async function handle(root, realRoot, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.setHeader('Allow', 'GET, HEAD');
    return answer(res, 405, 'method not allowed');
  }
  const file = resolveInside(root, req.url || '/');
  if (!file) return answer(res, 400, 'bad path');
  let served;
  try {
    served = await servedFile(realRoot, file);
  } catch (e) {
    const why = notServed(e);
    return answer(res, why.status, why.message);
  }
  const { name, real, stat } = served;
  // The name asked for gives the type; a link inside the site may be named otherwise.
  const ext = path.extname(name).toLowerCase();
  // Asked again every time, answered "unchanged" without the body while the file is.
  const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
  if (req.headers['if-none-match'] === etag) {
    res.writeHead(304, { ETag: etag, 'Cache-Control': 'no-cache' });
    return res.end();
  }
  const headers = {
    ETag: etag,
    'Content-Type': contentTypes[ext] || 'application/octet-stream',
    // Always asked again: the service worker keeps what runs offline, and a fresh build shows
    // at the next load.
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  };
  if (compressible.has(ext) && stat.size <= kGzipLargest &&
      /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
    let body;
    try {
      body = await gzipOf(real, stat);
    } catch (e) {
      const why = notServed(e);
      return answer(res, why.status, why.message);
    }
    headers['Content-Encoding'] = 'gzip';
    headers['Vary'] = 'Accept-Encoding';
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    return res.end(req.method === 'HEAD' ? undefined : body);
  }
  headers['Content-Length'] = stat.size;
  if (req.method === 'HEAD') {
    res.writeHead(200, headers);
    return res.end();
  }
  try {
    await streamFile(res, real, headers);
  } catch (e) {
    const why = notServed(e);
    return answer(res, why.status, why.message);
  }
}

// Starts serving `root`; resolves to {url, port, close()} once listening. Port 0 takes a free one.
export function startServer({ root, port = 0, host = '127.0.0.1' }) {
  const absolute = path.resolve(root);
  if (!fs.existsSync(path.join(absolute, 'index.html')))
    return Promise.reject(new Error(`no site in ${absolute} (index.html missing)`));
  const realRoot = fs.realpathSync(absolute);
  const server = http.createServer((req, res) => {
    handle(absolute, realRoot, req, res).catch((e) => {
      // Nothing one request meets may end the server.
      console.error(`serve.mjs: ${e.stack || e.message}`);
      if (!res.headersSent) answer(res, 500, 'server error');
      else res.destroy();
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      resolve({
        url: `http://${host}:${bound}/`,
        port: bound,
        server,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(() => done());
        }),
      });
    });
  });
}

function parseArgs(argv) {
  const options = { root: 'build/web/site', port: 8080 };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--root' && i + 1 < argv.length) options.root = argv[++i];
    else if (a === '--port' && i + 1 < argv.length) {
      options.port = Number(argv[++i]);
      if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535)
        throw new Error(`--port wants 0 to 65535, got ${argv[i]}`);
    } else throw new Error(`unknown argument ${a}\nusage: serve.mjs [--root DIR] [--port N]`);
  }
  return options;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    const site = await startServer(parseArgs(process.argv.slice(2)));
    console.log(`Flitter is served at ${site.url} (Ctrl+C stops)`);
  } catch (e) {
    console.error(`serve.mjs: ${e.message}`);
    process.exit(e.code === 'EADDRINUSE' ? 3 : 2);
  }
}
