// A static HTTP server on 127.0.0.1 for the browser benchmarks: module
// scripts and workers do not load from file:// in Chromium, so pdf.js's
// viewer, and for the same conditions riruride's documents, are served.
//
//   const server = await serveFolders({ '/pdfjs/': folder, ... });
//     serves GET and HEAD of the files under each folder at its prefix, on a
//     free port; server.origin is "http://127.0.0.1:PORT"
//   server.url(prefix, relativePath)   the address of a served file
//   await server.close();
//
// Every answer says no-store: each opening loads what it shows, as the first
// opening of a document does. Nothing outside the folders is served (404),
// nor any name that climbs out of them.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.htm': 'text/html', '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript',
  '.css': 'text/css', '.svg': 'image/svg+xml', '.pdf': 'application/pdf', '.json': 'application/json',
  '.wasm': 'application/wasm', '.png': 'image/png',
};

// Returns the file under `folders` that `urlPath` names, or null.
function fileFor(folders, urlPath) {
  for (const [prefix, folder] of Object.entries(folders)) {
    if (!urlPath.startsWith(prefix)) continue;
    const file = path.resolve(folder, `.${path.posix.normalize(`/${urlPath.slice(prefix.length)}`)}`);
    if (file.startsWith(path.resolve(folder) + path.sep)) return file;
  }
  return null;
}

function answer(folders, request, response) {
  let urlPath;
  try {
    urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
  } catch {
    urlPath = '';
  }
  const file = fileFor(folders, urlPath);
  let stat = null;
  try {
    stat = file && fs.statSync(file);
  } catch {
    stat = null;   // no such file
  }
  if (!['GET', 'HEAD'].includes(request.method) || !stat || !stat.isFile()) {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  response.writeHead(200, {
    'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
    'Content-Length': stat.size,
    'Cache-Control': 'no-store',
  });
  if (request.method === 'HEAD') response.end();
  else fs.createReadStream(file).pipe(response);
}

// Starts the server; see the head of this file.
export function serveFolders(folders) {
  const server = http.createServer((request, response) => answer(folders, request, response));
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({
        origin,
        url: (prefix, relative) => `${origin}${prefix}${relative.split(path.sep).map(encodeURIComponent).join('/')}`,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(() => done());
        }),
      });
    });
  });
}
