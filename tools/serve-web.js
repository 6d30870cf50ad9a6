#!/usr/bin/env node
// Serves a folder as a static site on 127.0.0.1 only:
//   node tools/serve-web.js FOLDER [PORT]     (PORT 0: any free port)
// Tests require() it and call serve(folder, port) -> Promise of { server, url }.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8', '.png': 'image/png', '.json': 'application/json',
};

function serve(folder, port) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let name;
    try { name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname); } catch (e) { name = '/'; }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) { response.writeHead(403); response.end(); return; }
    fs.readFile(file, (error, data) => {
      if (error) { response.writeHead(404); response.end('not found'); return; }
      response.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
                                'Cache-Control': 'no-cache' });
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: 'http://127.0.0.1:' + server.address().port + '/' });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] || 8714);
  if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
    console.error('usage: serve-web.js FOLDER [PORT]  (FOLDER holds the site: make web)');
    process.exit(2);
  }
  serve(folder, port).then(({ url }) => console.log('KT11 on ' + url + ' (Ctrl-C ends)'),
                           error => { console.error(error.message); process.exit(1); });
}
