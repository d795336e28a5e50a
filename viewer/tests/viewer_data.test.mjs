// The viewer's data as riruride hands it over: titles as the source's bytes,
// read in the drawing's encoding, and the outline's entries with their depths.

import assert from 'node:assert/strict';
import test from 'node:test';

import { outlineRows, titleText } from '../viewer_data.js';

// The characters that stand for `bytes`, one per byte, as the data has them.
const characters = (bytes) => String.fromCharCode(...bytes);
const utf8 = (text) => characters(new TextEncoder().encode(text));
const utf16le = (text) => characters([...text].flatMap((c) => {
  const units = [];
  for (let i = 0; i < c.length; i += 1) units.push(c.charCodeAt(i) & 0xff, c.charCodeAt(i) >> 8);
  return units;
}));

const TITLES = [
  ['UTF-8', utf8('一階 平面図「寝室」\u3000＊ 𠮷'), 'utf-8', '一階 平面図「寝室」\u3000＊ 𠮷'],
  ['UTF-16 little-endian', utf16le('一階「寝室」\u3000＊ 𠮷'), 'utf-16le', '一階「寝室」\u3000＊ 𠮷'],
  ['Shift_JIS (表紙)', characters([0x95, 0x5c, 0x8e, 0x86]), 'shift_jis', '表紙'],
  ['references resolved once', utf8('&lt;図&gt; &amp; &quot;a&quot; &#x20BB7; &#22259; &amp;lt;'), 'utf-8',
    '<図> & "a" 𠮷 図 &lt;'],
  ['markup kept as text', utf8('<img src=x onerror=alert(1)>'), 'utf-8', '<img src=x onerror=alert(1)>'],
  ['tabs read as blanks', utf8('a\tb'), 'utf-8', 'a b'],
  ['empty', '', 'utf-8', ''],
];

for (const [name, title, encoding, expected] of TITLES) {
  test(`titleText: ${name}`, () => {
    assert.equal(titleText(title, encoding), expected);
  });
}

test('outlineRows: entries in order with their depth', () => {
  const outline = [
    { page: 1, title: 'A', depth: 0 }, { page: 2, title: 'B', depth: 1 },
    { page: 3, title: 'C', depth: 1 }, { page: 4, title: '', depth: 0 },
  ];
  assert.deepEqual(outlineRows(outline, 'utf-8'), [
    { page: 1, title: 'A', depth: 0 }, { page: 2, title: 'B', depth: 1 },
    { page: 3, title: 'C', depth: 1 }, { page: 4, title: '', depth: 0 },
  ]);
});

test('outlineRows: pages without titles have no outline', () => {
  assert.equal(outlineRows(null, 'utf-8'), null);
});

test('outlineRows: any depth of nesting', () => {
  const depth = 100000;
  const outline = [];
  for (let k = 1; k <= depth; k += 1) outline.push({ page: k, title: 'x', depth: k - 1 });
  const rows = outlineRows(outline, 'utf-8');
  assert.equal(rows.length, depth);
  assert.deepEqual(rows[depth - 1], { page: depth, title: 'x', depth: depth - 1 });
});
