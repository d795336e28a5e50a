// The address's fragment, the page a move goes to, the zoom factors and
// steps, the page at a scroll position, and the window of pages laid out.

import assert from 'node:assert/strict';
import test from 'node:test';

import {
  clampZoom, clearView, formatFragment, keptZoomSetting, mostVisiblePage, movedTo, pageIndexAt, pageWindow, parseFragment, rowSize,
  scrollToShow, spreadRows, zoomFactor, zoomStep,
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
  ['#page=2&zoom=100&spread=odd&rotate=90', { page: 2, zoom: '100', spread: 'odd', rotation: 90 }],
  ['#spread=even', { page: null, zoom: null, spread: 'even' }],
  ['#spread=none&rotate=0', { page: null, zoom: null, spread: 'none', rotation: 0 }],
  ['#rotate=-90', { page: null, zoom: null, rotation: 270 }],
  ['#rotate=450', { page: null, zoom: null, rotation: 90 }],
  ['#page=3&spread=both&rotate=45', { page: 3, zoom: null }],
  ['#rotate=90deg&spread=ODD', { page: null, zoom: null }],
];

for (const [fragment, expected] of FRAGMENTS) {
  test(`parseFragment(${JSON.stringify(fragment)})`, () => {
    assert.deepEqual(parseFragment(fragment), { spread: null, rotation: null, ...expected });
  });
}

test('formatFragment names the page and the zoom, and parseFragment reads it back', () => {
  assert.equal(formatFragment(3, '150'), '#page=3&zoom=150');
  assert.equal(formatFragment(12, 'page-fit'), '#page=12&zoom=page-fit');
  for (const [page, zoom] of [[1, 'auto'], [40, '62.5'], [7, 'page-width'], [999, '400']]) {
    assert.deepEqual(parseFragment(formatFragment(page, zoom)), { page, zoom, spread: null, rotation: null });
  }
});

test('formatFragment adds the spreads and the rotation only where they are not the plain ones', () => {
  assert.equal(formatFragment(3, '150', { spread: 'none', rotation: 0 }), '#page=3&zoom=150');
  assert.equal(formatFragment(3, '150', { spread: 'odd', rotation: 0 }), '#page=3&zoom=150&spread=odd');
  assert.equal(formatFragment(4, 'auto', { spread: 'even', rotation: 270 }), '#page=4&zoom=auto&spread=even&rotate=270');
  assert.equal(formatFragment(1, 'page-fit', { spread: 'none', rotation: 180 }), '#page=1&zoom=page-fit&rotate=180');
});

// Each case: a zoom setting as asked for, and as the viewer keeps it.
const KEPT_SETTINGS = [
  ['9999', '500'], ['500', '500'], ['501', '500'], ['125', '125'], ['62.5', '62.5'], ['10', '10'], ['5', '10'],
  ['0.01', '10'], ['page-width', 'page-width'], ['auto', 'auto'],
];

for (const [setting, kept] of KEPT_SETTINGS) {
  test(`the zoom setting ${setting} is kept as ${kept}`, () => assert.equal(keptZoomSetting(setting), kept));
}

test('clampZoom keeps a factor within 10 % and 500 %', () => {
  assert.deepEqual([0.01, 0.1, 1.3, 5, 99].map(clampZoom), [0.1, 0.1, 1.3, 5, 5]);
});

// Each case: pages, spreads, the rows of page indexes.
const ROWS = [
  [5, 'none', [[0], [1], [2], [3], [4]]],
  [5, 'odd', [[0], [1, 2], [3, 4]]],
  [4, 'odd', [[0], [1, 2], [3]]],
  [5, 'even', [[0, 1], [2, 3], [4]]],
  [1, 'odd', [[0]]],
  [1, 'even', [[0]]],
  [0, 'odd', []],
];

for (const [count, spread, rows] of ROWS) {
  test(`${count} pages in ${spread} spreads stand in rows ${JSON.stringify(rows)}`, () => {
    assert.deepEqual(spreadRows(count, spread), rows);
  });
}

test('a row is as wide as its pages turned, as tall as the tallest', () => {
  const pages = [{ width: 300, height: 400 }, { width: 500, height: 200 }];
  assert.deepEqual(rowSize(pages, 0), { width: 800, height: 400 });
  assert.deepEqual(rowSize(pages, 90), { width: 600, height: 500 });
  assert.deepEqual(rowSize(pages.slice(0, 1), 270), { width: 400, height: 300 });
  assert.deepEqual(rowSize(pages.slice(1), 180), { width: 500, height: 200 });
});

// A 390 x 844 phone with the toolbar 49 px tall and the find bar under it to
// 98 px: each case a match's box, and how far the window scrolls.
const PHONE_CLEAR = clearView({ width: 390, height: 844 }, [{ bottom: 49 }, { bottom: 98 }], null);
const SHOWN = [
  [{ left: 40, top: 76, right: 90, bottom: 102 }, { x: 0, y: 76 + 13 - (98 + 844) / 2 }],
  [{ left: 40, top: 300, right: 90, bottom: 326 }, { x: 0, y: 0 }],
  [{ left: 40, top: 830, right: 90, bottom: 856 }, { x: 0, y: 843 - 471 }],
  [{ left: 370, top: 300, right: 420, bottom: 326 }, { x: 395 - 195, y: 0 }],
  [{ left: 40, top: 50, right: 90, bottom: 2000 }, { x: 0, y: 50 - 98 }],
];

test('the part of a phone clear of the toolbar and the find bar', () => {
  assert.deepEqual(PHONE_CLEAR, { left: 0, top: 98, right: 390, bottom: 844 });
});

for (const [box, move] of SHOWN) {
  test(`a match at ${JSON.stringify(box)} on a phone is scrolled by ${JSON.stringify(move)}`, () => {
    assert.deepEqual(scrollToShow(box, PHONE_CLEAR), move);
  });
}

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
  // Never below 10 % nor above 500 %, the zoom's steps' ends.
  ['1', LANDSCAPE, WIDE_VIEW, 0.1],
  ['2000', LANDSCAPE, WIDE_VIEW, 5],
  ['page-width', { width: 100000, height: 10 }, WIDE_VIEW, 0.1],
  ['page-fit', { width: 10, height: 10 }, WIDE_VIEW, 5],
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

// Spreads: page 1 alone, 2 beside 3, 4 beside 5, rows 410 px apart.
const SPREAD_TOPS = [0, 410, 410, 820, 820];
const SPREAD_HEIGHTS = [400, 400, 400, 400, 400];

test('the page most in view of a row of two is its first, the left one, where both show alike', () => {
  assert.equal(mostVisiblePage(SPREAD_TOPS, SPREAD_HEIGHTS, 500, 900), 2);
  assert.equal(mostVisiblePage(SPREAD_TOPS, SPREAD_HEIGHTS, 700, 1300), 4);
  assert.equal(mostVisiblePage(SPREAD_TOPS, SPREAD_HEIGHTS, 0, 300), 1);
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
