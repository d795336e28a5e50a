// The viewer's files are ES modules joined by the build in the order of
// script_order.txt (cmake/embed_script.cmake): every file is there once, the
// start comes last, and each module loads with the names it imports, which
// its files export.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

const VIEWER = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const ORDER = fs.readFileSync(path.join(VIEWER, 'script_order.txt'), 'utf8').split('\n').filter(Boolean);
const ENTRY = 'viewer.js';

test('script_order.txt names every file of the viewer once, the start last', () => {
  const files = fs.readdirSync(VIEWER).filter((name) => name.endsWith('.js')).sort();
  assert.deepEqual([...ORDER].sort(), files);
  assert.equal(new Set(ORDER).size, ORDER.length);
  assert.equal(ORDER[ORDER.length - 1], ENTRY);
});

// The start runs as it loads, in a browser: it is checked by the build alone.
for (const name of ORDER.filter((file) => file !== ENTRY)) {
  test(`${name} loads with every name it imports`, async () => {
    await import(`../${name}`);
  });
}
