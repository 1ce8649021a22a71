// Serves the built site on 127.0.0.1: the content types a browser insists on (a wasm module
// compiles while it downloads only as application/wasm; a service worker registers only from a
// JavaScript type), gzip when the browser takes it, and nothing outside the site's folder.
//
//   node app/web/serve.mjs [--root DIR] [--port N]    (default build/web/site, port 8080)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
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
export function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const file = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

// Compressed bodies by file, kept while the file is unchanged.
const gzipped = new Map();
function gzipOf(file, stat) {
  const key = `${stat.mtimeMs}:${stat.size}`;
  const kept = gzipped.get(file);
  if (kept && kept.key === key) return kept.body;
  const body = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
  gzipped.set(file, { key, body });
  return body;
}

function answer(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(text + '\n');
}

function handle(root, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.setHeader('Allow', 'GET, HEAD');
    return answer(res, 405, 'method not allowed');
  }
  let file = resolveInside(root, req.url || '/');
  if (!file) return answer(res, 400, 'bad path');
  let stat;
  try {
    stat = fs.statSync(file);
    if (stat.isDirectory()) {
      file = path.join(file, 'index.html');
      stat = fs.statSync(file);
    }
  } catch {
    return answer(res, 404, 'not found');
  }
  if (!stat.isFile()) return answer(res, 404, 'not found');
  const ext = path.extname(file).toLowerCase();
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
  let body;
  if (compressible.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
    body = gzipOf(file, stat);
    headers['Content-Encoding'] = 'gzip';
    headers['Vary'] = 'Accept-Encoding';
  } else {
    body = fs.readFileSync(file);
  }
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
}

// Starts serving `root`; resolves to {url, port, close()} once listening. Port 0 takes a free one.
export function startServer({ root, port = 0, host = '127.0.0.1' }) {
  const absolute = path.resolve(root);
  if (!fs.existsSync(path.join(absolute, 'index.html')))
    return Promise.reject(new Error(`no site in ${absolute} (index.html missing)`));
  const server = http.createServer((req, res) => handle(absolute, req, res));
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
