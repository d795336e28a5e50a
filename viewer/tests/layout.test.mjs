// The address's fragment, the page a move goes to, the zoom factors and
// steps, the page at a scroll position, and the window of pages laid out.

import assert from 'node:assert/strict';
import test from 'node:test';

import {
  formatFragment, movedTo, pageIndexAt, pageWindow, parseFragment, zoomFactor, zoomStep,
} from '../layout.js';

const FRAGMENTS = [
  ['#page=5', { page: 5, zoom: null }],
  ['#page=5&zoom=150', { page: 5, zoom: '150' }],
  ['#zoom=150&page=5', { page: 5, zoom: '150' }],
  ['#zoom=100', { page: null, zoom: '100' }],
  ['#zoom=62.5', { page: null, zoom: '62.5' }],
  ['#page=3&zoom=page-width', { page: 3, zoom: 'page-width' }],
  ['#zoom=page-fit', { page: null, zoom: 'page-fit' }],
  ['#zoom=page-actual', { page: null, zoom: 'page-actual' }],
  ['#zoom=auto', { page: null, zoom: 'auto' }],
  ['#zoom=page%2Dwidth', { page: null, zoom: 'page-width' }],
  ['#page=2&zoom=125,10,20', { page: 2, zoom: '125' }],
  ['#page12', { page: 12, zoom: null }],
  ['page=4', { page: 4, zoom: null }],
  ['', { page: null, zoom: null }],
  ['#', { page: null, zoom: null }],
  ['#page=abc', { page: null, zoom: null }],
  ['#page=-2', { page: null, zoom: null }],
  ['#page=4&zoom=', { page: 4, zoom: null }],
  ['#zoom=0', { page: null, zoom: null }],
  ['#zoom=-50', { page: null, zoom: null }],
  ['#zoom=wide', { page: null, zoom: null }],
  ['#page4x', { page: null, zoom: null }],
  ['#pages=4', { page: null, zoom: null }],
  ['#page=4=5', { page: null, zoom: null }],
];

for (const [fragment, expected] of FRAGMENTS) {
  test(`parseFragment(${JSON.stringify(fragment)})`, () => {
    assert.deepEqual(parseFragment(fragment), expected);
  });
}

test('formatFragment names the page and the zoom, and parseFragment reads it back', () => {
  assert.equal(formatFragment(3, '150'), '#page=3&zoom=150');
  assert.equal(formatFragment(12, 'page-fit'), '#page=12&zoom=page-fit');
  for (const [page, zoom] of [[1, 'auto'], [40, '62.5'], [7, 'page-width'], [999, '400']]) {
    assert.deepEqual(parseFragment(formatFragment(page, zoom)), { page, zoom });
  }
});

// Each case: the move that gotopage asks for; the current page; the pages;
// the page it goes to.
const MOVES = [
  [{ page: 5 }, 1, 10, 5],
  [{ page: 1 }, 7, 10, 1],
  [{ page: 0 }, 4, 10, 1],
  [{ page: 11 }, 4, 10, 10],
  [{ page: 2.6 }, 1, 10, 3],
  [{ page: Number('x') }, 4, 10, 1],
  [{ step: 1 }, 4, 10, 5],
  [{ step: -1 }, 4, 10, 3],
  [{ step: -1 }, 1, 10, 1],
  [{ step: 1 }, 10, 10, 10],
  [{ step: 3 }, 9, 10, 10],
  [{ step: -5 }, 3, 10, 1],
  [{ step: 1 }, 1, 1, 1],
];

for (const [details, current, count, expected] of MOVES) {
  test(`movedTo(${JSON.stringify(details)}) from page ${current} of ${count} is page ${expected}`, () => {
    assert.equal(movedTo(details, current, count), expected);
  });
}

// The view's room less a 10 px margin on each side: 1000 x 400 for pages.
const WIDE_VIEW = { width: 1020, height: 420 };
const LANDSCAPE = { width: 500, height: 300 };
const PORTRAIT = { width: 300, height: 600 };

const ZOOMS = [
  ['page-width', LANDSCAPE, WIDE_VIEW, 2],
  ['page-fit', LANDSCAPE, WIDE_VIEW, 400 / 300],
  ['page-actual', LANDSCAPE, WIDE_VIEW, 1],
  ['page-width', PORTRAIT, WIDE_VIEW, 1000 / 300],
  ['page-fit', PORTRAIT, WIDE_VIEW, 400 / 600],
  // Automatic: a landscape page fits the view, no larger than 125 %; a
  // portrait one takes the width, no larger than 125 %.
  ['auto', LANDSCAPE, WIDE_VIEW, 1.25],
  ['auto', LANDSCAPE, { width: 520, height: 1020 }, 1],
  ['auto', LANDSCAPE, { width: 1020, height: 170 }, 0.5],
  ['auto', PORTRAIT, WIDE_VIEW, 1.25],
  ['auto', PORTRAIT, { width: 170, height: 420 }, 0.5],
  ['100', LANDSCAPE, WIDE_VIEW, 1],
  ['150', PORTRAIT, WIDE_VIEW, 1.5],
  ['62.5', LANDSCAPE, WIDE_VIEW, 0.625],
  // Never below 5 % nor above 1000 %.
  ['1', LANDSCAPE, WIDE_VIEW, 0.05],
  ['2000', LANDSCAPE, WIDE_VIEW, 10],
  ['page-width', { width: 100000, height: 10 }, WIDE_VIEW, 0.05],
  ['page-fit', { width: 10, height: 10 }, WIDE_VIEW, 10],
];

for (const [setting, size, view, expected] of ZOOMS) {
  test(`zoomFactor(${setting}) of a ${size.width} x ${size.height} page in a ${view.width} x ${view.height} view`, () => {
    assert.ok(Math.abs(zoomFactor(setting, size, view) - expected) < 1e-9,
      `${zoomFactor(setting, size, view)} is not ${expected}`);
  });
}

const STEPS = [
  [1, 1, 1.1],
  [1, -1, 0.9],
  [1.2, 1, 1.25],
  [1.2, -1, 1.1],
  [0.66, 1, 0.67],
  [0.67, -1, 0.5],
  [0.6700001, 1, 0.75],
  [4, 1, 5],
  [0.25, -1, 0.1],
  // At either end the step stays there.
  [5, 1, 5],
  [0.1, -1, 0.1],
  // Beyond the steps (a fit zoom can be 5 % or 1000 %), a step never goes the
  // other way.
  [0.05, -1, 0.05],
  [0.05, 1, 0.1],
  [10, 1, 10],
  [10, -1, 5],
];

for (const [factor, direction, expected] of STEPS) {
  test(`zoomStep(${factor}, ${direction > 0 ? 'in' : 'out'}) is ${expected}`, () => {
    assert.equal(zoomStep(factor, direction), expected);
  });
}

const TOPS = [0, 310, 620, 1240];
const PAGES_AT = [[-5, 0], [0, 0], [309, 0], [310, 1], [619.5, 1], [620, 2], [1239, 2], [1240, 3], [99999, 3]];

for (const [y, expected] of PAGES_AT) {
  test(`pageIndexAt(tops ${TOPS.join(',')}, ${y}) is ${expected}`, () => {
    assert.equal(pageIndexAt(TOPS, y), expected);
  });
}

test('pageIndexAt of one page is that page wherever one looks', () => {
  assert.equal(pageIndexAt([0], -1), 0);
  assert.equal(pageIndexAt([0], 500), 0);
});

test('pageIndexAt of pages of no height gives the last page that starts at y', () => {
  assert.equal(pageIndexAt([0, 100, 100, 100, 200], 100), 3);
});

// pageWindow(heights, center, most, span): which pages are laid out.
const TEN = Array(10).fill(100);
const WINDOWS = [
  ['all pages when they stand no taller than the most', TEN, 4, 1000, 300, { first: 0, last: 9 }],
  ['as many before the centre as after it', TEN, 4, 999, 500, { first: 2, last: 6 }],
  ['at the first page, the pages after it', TEN, 0, 999, 300, { first: 0, last: 2 }],
  ['at the last page, the pages before it', TEN, 9, 999, 300, { first: 7, last: 9 }],
  ['near the end, the room left goes before', TEN, 8, 999, 500, { first: 5, last: 9 }],
  ['the centre alone when it is taller than the span', [100, 5000, 100], 1, 999, 300, { first: 1, last: 1 }],
  ['pages of mixed heights up to the span', [100, 400, 100, 100, 300, 100], 2, 999, 600, { first: 1, last: 3 }],
  ['one page', [100], 0, 50, 50, { first: 0, last: 0 }],
];

for (const [what, heights, center, most, span, expected] of WINDOWS) {
  test(`pageWindow: ${what}`, () => {
    assert.deepEqual(pageWindow(heights, center, most, span), expected);
  });
}

test('pageWindow: 10,000 A4 pages at 400 % stand within what browsers lay out, around any page', () => {
  const heights = Array(10000).fill(1122.52 * 4 + 10);
  for (const center of [0, 1, 4999, 9998, 9999]) {
    const chosen = pageWindow(heights, center, 8e6, 4e6);
    const tall = (chosen.last - chosen.first + 1) * heights[0];
    assert.ok(chosen.first <= center && center <= chosen.last, `page ${center + 1} laid out`);
    assert.ok(tall <= 4e6 && tall > 4e6 - 2 * heights[0], `${tall} px laid out`);
  }
});
