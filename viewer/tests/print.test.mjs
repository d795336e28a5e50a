// The print style sheet: a named sheet per page size, and one paper for
// browsers that print on one, as large as the largest page and turned as the
// first page is. The range a request asks for, and the parts a long print
// is offered in.

import assert from 'node:assert/strict';
import test from 'node:test';

import { nextPart, pageName, printRange, printRules } from '../print.js';

const RULES = [
  {
    name: 'landscape first page; a size repeated gets one rule',
    sizes: [[400, 300], [400, 300], [300, 500]],
    rules: [
      '@page { size: 500px 300px; margin: 0; }',
      '@page sheet400x300 { size: 400px 300px; margin: 0; }',
      '@page sheet300x500 { size: 300px 500px; margin: 0; }',
    ],
  },
  {
    name: 'portrait first page',
    sizes: [[595, 841], [841, 595], [400, 300]],
    rules: [
      '@page { size: 595px 841px; margin: 0; }',
      '@page sheet595x841 { size: 595px 841px; margin: 0; }',
      '@page sheet841x595 { size: 841px 595px; margin: 0; }',
      '@page sheet400x300 { size: 400px 300px; margin: 0; }',
    ],
  },
  {
    name: 'the paper takes its long side from one page and its short side from another',
    sizes: [[1000, 100], [300, 300]],
    rules: [
      '@page { size: 1000px 300px; margin: 0; }',
      '@page sheet1000x100 { size: 1000px 100px; margin: 0; }',
      '@page sheet300x300 { size: 300px 300px; margin: 0; }',
    ],
  },
  {
    name: 'sizes with fractions',
    sizes: [[595.28, 841.89]],
    rules: [
      '@page { size: 595.28px 841.89px; margin: 0; }',
      '@page sheet595_28x841_89 { size: 595.28px 841.89px; margin: 0; }',
    ],
  },
  {
    name: 'one square page',
    sizes: [[250, 250]],
    rules: [
      '@page { size: 250px 250px; margin: 0; }',
      '@page sheet250x250 { size: 250px 250px; margin: 0; }',
    ],
  },
];

for (const { name, sizes, rules } of RULES) {
  test(`printRules: ${name}`, () => {
    const pages = sizes.map(([width, height]) => ({ width, height }));
    assert.deepEqual(printRules(pages).split('\n'), rules);
  });
}

test('pageName names a sheet by its size', () => {
  assert.equal(pageName({ width: 400, height: 300 }), 'sheet400x300');
  assert.equal(pageName({ width: 300, height: 400 }), 'sheet300x400');
  assert.equal(pageName({ width: 595.28, height: 841.89 }), 'sheet595_28x841_89');
});

// Each case: what was asked ({} for every page), the pages there are, the
// range printed or null when there is none to print.
const RANGES = [
  ['every page', {}, 40, { from: 1, to: 40 }],
  ['one page', { from: 7, to: 7 }, 40, { from: 7, to: 7 }],
  ['up to the last page', { from: 30, to: 40 }, 40, { from: 30, to: 40 }],
  ['past the last page', { from: 30, to: 41 }, 40, null],
  ['before the first page', { from: 0, to: 3 }, 40, null],
  ['the wrong way round', { from: 5, to: 2 }, 40, null],
  ['not whole pages', { from: 1.5, to: 3 }, 40, null],
  ['not numbers', { from: '1', to: '3' }, 40, null],
  ['one end alone', { from: 3 }, 40, null],
];

for (const [name, asked, count, expected] of RANGES) {
  test(`printRange: ${name}`, () => assert.deepEqual(printRange(asked, count), expected));
}

// Each case: the part printed, the most pages at once, the pages there are,
// the part offered next.
const PARTS = [
  ['the second of ten', { from: 1, to: 1000 }, 1000, 10000, { from: 1001, to: 2000 }],
  ['a shorter last part', { from: 1001, to: 2000 }, 1000, 2500, { from: 2001, to: 2500 }],
  ['a part that starts anywhere', { from: 15, to: 24 }, 10, 30, { from: 25, to: 30 }],
  ['none after the last', { from: 9001, to: 10000 }, 1000, 10000, null],
];

for (const [name, printed, atOnce, count, expected] of PARTS) {
  test(`nextPart: ${name}`, () => assert.deepEqual(nextPart(printed, atOnce, count), expected));
}

