// riruride decides the pages that the viewer shows (count, sizes, and page k
// shown by the group page<k>), reading the drawing by its lines; the viewer
// builds its copies from the page groups it finds in the drawing's text. On
// every drawing the viewer is tested with, both readings must agree: the
// page groups of the text are page1..pageN in order, N the page count that
// riruride hands over, and group k's own width and height are page k's.
//
// Needs the built riruride, named by the variable RIRURIDE (CTest sets it).

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

import { findPageGroups } from '../markup.js';
import { decodeText } from '../source_text.js';

const REPOSITORY = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const FIXTURE_FOLDERS = ['examples', 'tests/browser/sources'];
// The drawing that is not well formed: the viewer shows its message instead
// of pages.
const NOT_WELL_FORMED = 'tests/browser/sources/broken.svg';
const RIRURIDE = process.env.RIRURIDE;

// Returns the viewer's data that riruride writes for `source`.
function viewerData(source) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-pages-'));
  try {
    const run = spawnSync(RIRURIDE, ['--standalone', '--no-open', source], {
      cwd: dir, env: { ...process.env, TEMP: dir, TMPDIR: dir }, encoding: 'utf8',
    });
    assert.equal(run.status, 0, run.stderr);
    const document = fs.readFileSync(path.join(dir, 'zuvaduv_multiview.htm'), 'utf8');
    const data = /<script type="application\/json" id="viewer-data">\r\n([\s\S]*?)<\/script>/.exec(document);
    assert.ok(data, 'the document holds the viewer data');
    return JSON.parse(data[1]);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Returns the number an attribute of the start tag gives, or null.
function attributeNumber(tag, name) {
  const match = new RegExp(`\\s${name}\\s*=\\s*(["'])([^"']*)\\1`).exec(tag);
  return match ? Number(match[2]) : null;
}

// Returns the pages as the drawing's text has them: its outermost page
// groups, each with its id and its own size.
function groupsOf(source) {
  const { text } = decodeText(new Uint8Array(fs.readFileSync(source)));
  return findPageGroups(text).map((group) => {
    const tag = text.slice(group.start, group.tagEnd);
    return { id: group.id, width: attributeNumber(tag, 'width'), height: attributeNumber(tag, 'height') };
  });
}

const fixtures = FIXTURE_FOLDERS.flatMap((folder) => fs.readdirSync(path.join(REPOSITORY, folder))
  .filter((name) => name.endsWith('.svg')).map((name) => path.join(folder, name)));

for (const fixture of fixtures) {
  test(`riruride and the viewer read the same pages in ${fixture}`,
    { skip: RIRURIDE ? false : 'RIRURIDE names no riruride to run' }, () => {
      const source = path.join(REPOSITORY, fixture);
      if (fixture === NOT_WELL_FORMED) {
        assert.throws(() => groupsOf(source));
        return;
      }
      const handed = viewerData(source).pages.map((page) => (
        { id: `page${page.number}`, width: page.width, height: page.height }));
      assert.deepEqual(handed.map((page) => page.id), handed.map((_, index) => `page${index + 1}`));
      assert.deepEqual(groupsOf(source), handed);
    });
}
