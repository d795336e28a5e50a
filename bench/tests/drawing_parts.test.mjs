// The anchor's PDF of a long drawing is printed in parts: each part must be
// a drawing riruride reads as the same pages, in order, numbered from 1,
// page 1 visible as in any drawing, without the outline (which is not
// printed), every other line kept as it was.

import assert from 'node:assert/strict';
import test from 'node:test';

import { drawingParts } from '../anchor.mjs';

const HEAD = [
  '<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
  '<svg xmlns="http://www.w3.org/2000/svg" width="842" height="842">',
];
const OUTLINE = ['<metadata>', '<outline>', '<page num="1" title="A">', ' <page num="2" title="B"/>', '</page>',
  '</outline>', '</metadata>'];
const DEFS = '<defs><linearGradient id="g"/></defs>';
// Page k: its group line (sizes alternate) and one content line; page 3's
// lines end in CR LF, as a third of a generated drawing's do.
const group = (id, k, visibility) => `<g id="page${id}" width="${k % 2 ? 595 : 842}" height="${k % 2 ? 842 : 595}" visibility="${visibility}">`;
const content = (k) => `<path d="M 0 0 L ${k} ${k}" stroke="#333333"/>`;
const page = (k, id, visibility) => (k === 3 ?
  [`${group(id, k, visibility)}\r`, `${content(k)}\r`, '</g>\r'] :
  [group(id, k, visibility), content(k), '</g>']);
const drawing = (count, { outline = true } = {}) => [...HEAD, ...(outline ? OUTLINE : []), DEFS,
  ...Array.from({ length: count }, (_, i) => page(i + 1, i + 1, i === 0 ? 'visible' : 'hidden')).flat(),
  '</svg>', ''].join('\n');
// The part holding pages `first`..`last` of the drawing, as written by hand
// from the rules above.
const part = (first, last) => [...HEAD, DEFS,
  ...Array.from({ length: last - first + 1 }, (_, i) => page(first + i, i + 1, i === 0 ? 'visible' : 'hidden')).flat(),
  '</svg>', ''].join('\n');

const CASES = [
  { name: '5 pages in parts of 2', text: drawing(5), size: 2, parts: [part(1, 2), part(3, 4), part(5, 5)] },
  { name: '4 pages in parts of 2: no empty part', text: drawing(4), size: 2, parts: [part(1, 2), part(3, 4)] },
  { name: '3 pages in parts of 3: one part, the outline left out', text: drawing(3), size: 3, parts: [part(1, 3)] },
  { name: 'a drawing without an outline', text: drawing(3, { outline: false }), size: 1,
    parts: [part(1, 1), part(2, 2), part(3, 3)] },
];

for (const { name, text, size, parts } of CASES) {
  test(`drawingParts: ${name}`, () => assert.deepEqual(drawingParts(text, size), parts));
}

test('drawingParts: part 2 of a drawing starts with its page 1, visible, holding page 3\'s content', () => {
  const [, second] = drawingParts(drawing(4), 2);
  const lines = second.split('\n');
  const first = lines.findIndex((line) => line.startsWith('<g id="page'));
  assert.equal(lines[first], '<g id="page1" width="595" height="842" visibility="visible">\r');
  assert.equal(lines[first + 1], '<path d="M 0 0 L 3 3" stroke="#333333"/>\r');
  assert.equal(lines.filter((line) => line.startsWith('<g id="page')).length, 2);
});
