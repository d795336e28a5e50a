// The benchmark's static server answers what a browser asks of it for the
// files under its folders, and nothing outside them, however the name is
// spelled.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serveFolders } from '../static_server.mjs';

let scratch;
let server;

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-static-server-'));
  for (const folder of ['served', 'served/sub dir', 'other']) fs.mkdirSync(path.join(scratch, folder));
  fs.writeFileSync(path.join(scratch, 'served', 'page.htm'), '<p>page</p>');
  fs.writeFileSync(path.join(scratch, 'served', 'sub dir', 'a b.pdf'), '%PDF-1.7');
  fs.writeFileSync(path.join(scratch, 'served', 'script.mjs'), 'export {};');
  fs.writeFileSync(path.join(scratch, 'other', 'secret.txt'), 'secret');
  fs.writeFileSync(path.join(scratch, 'servedfile.txt'), 'beside');
  server = await serveFolders({ '/files/': path.join(scratch, 'served') });
});

after(async () => {
  await server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

const CASES = [
  { ask: '/files/page.htm', status: 200, type: 'text/html', body: '<p>page</p>' },
  { ask: '/files/script.mjs', status: 200, type: 'text/javascript', body: 'export {};' },
  { ask: '/files/sub%20dir/a%20b.pdf', status: 200, type: 'application/pdf', body: '%PDF-1.7' },
  { ask: '/files/page.htm?file=x#y', status: 200, type: 'text/html', body: '<p>page</p>' },
  { ask: '/files/../other/secret.txt', status: 404 },
  { ask: '/files/%2e%2e/other/secret.txt', status: 404 },
  { ask: '/files/..%2fother%2fsecret.txt', status: 404 },
  { ask: '/files/sub%20dir/../../other/secret.txt', status: 404 },
  { ask: '/filesfile.txt', status: 404 },
  { ask: '/files/', status: 404 },
  { ask: '/files/sub%20dir', status: 404 },
  { ask: '/files/missing.htm', status: 404 },
  { ask: '/files/%zz', status: 404 },
  { ask: '/other/secret.txt', status: 404 },
  { ask: '/files/page.htm', method: 'POST', status: 404 },
];

for (const { ask, method = 'GET', status, type, body } of CASES) {
  test(`${method} ${ask}: ${status}`, async () => {
    // Sent as written: fetch() would resolve the dots itself.
    const answer = await new Promise((resolve, reject) => {
      const request = http.request(`${server.origin}${ask}`, { method }, (response) => {
        let text = '';
        response.setEncoding('utf8');
        response.on('data', (chunk) => { text += chunk; });
        response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'], text }));
      });
      request.on('error', reject);
      request.end();
    });
    assert.equal(answer.status, status);
    if (status === 200) {
      assert.equal(answer.type, type);
      assert.equal(answer.text, body);
    }
  });
}

test('HEAD gives the size and no body; every answer says no-store', async () => {
  const response = await fetch(`${server.origin}/files/page.htm`, { method: 'HEAD' });
  assert.equal(response.status, 200);
  assert.equal(response.headers.get('content-length'), '11');
  assert.equal(response.headers.get('cache-control'), 'no-store');
  assert.equal(await response.text(), '');
});

test('server.url() spells a name with blanks so that the server finds it', async () => {
  const url = server.url('/files/', path.join('sub dir', 'a b.pdf'));
  assert.equal(url, `${server.origin}/files/sub%20dir/a%20b.pdf`);
  assert.equal(await (await fetch(url)).text(), '%PDF-1.7');
});
