// The drawing queue's decisions: which waiting page or picture is drawn
// next (nextToDraw), how many page copies are kept (copyBound), and which
// held items are given back past a bound (itemsToRelease).

import assert from 'node:assert/strict';
import test from 'node:test';

import { copyBound, itemsToRelease, nextToDraw } from '../drawing_queue.js';

const page = (visible, distance) => ({ page: true, visible, distance });
const picture = (visible, distance) => ({ page: false, visible, distance });

// Each case: the waiting items; the index of the one drawn next.
const NEXT = [
  ['nothing waits', [], -1],
  ['one picture near its view', [picture(false, 400)], 0],
  ['a page in view before a picture in view', [picture(true, 0), page(true, 500)], 1],
  ['a picture in view before a page only near the view', [page(false, 10), picture(true, 300)], 1],
  ['a page near the view before a picture near its view', [picture(false, 0), page(false, 900)], 1],
  ['a page in view, however far from the middle, before a page near it', [page(false, 50), page(true, 400)], 1],
  ['among pages in view the one nearest the middle', [page(true, 300), page(true, 20), page(true, 150)], 1],
  ['among equally near the first', [page(false, 100), page(false, 100)], 0],
  ['the order of the ranks over a mixed list',
    [picture(false, 5), page(false, 5), picture(true, 5), page(false, 1)], 2],
];

for (const [name, candidates, expected] of NEXT) {
  test(`nextToDraw: ${name}`, () => {
    assert.equal(nextToDraw(candidates), expected);
  });
}

// Each case: how many pages are in view; how many copies are kept.
const BOUNDS = [[0, 10], [1, 10], [4, 10], [5, 11], [6, 13], [50, 101]];

for (const [visible, expected] of BOUNDS) {
  test(`copyBound: ${visible} pages in view keep ${expected} copies`, () => {
    assert.equal(copyBound(visible), expected);
  });
}

// Each case: the items held, in the order they were made; those kept (near
// the view, or kept for printing); those left far behind; the item last
// made; how many may be held; the items to give back, in order.
const RELEASES = [
  ['no more than may be held: none', [3, 4, 5], [3, 4, 5], [], 4, 3, []],
  ['one too many: the one furthest from the last made', [0, 1, 2, 3, 4], [3, 4], [], 4, 4, [0]],
  ['furthest first, on either side', [10, 2, 30, 19, 21], [20, 21], [], 21, 2, [2, 10, 30]],
  ['items near the view are kept past the bound', [5, 6, 7, 8], [5, 6, 7, 8], [], 6, 2, []],
  ['only items away from the view go, however many are near', [1, 5, 6, 7], [5, 6, 7], [], 7, 2, [1]],
  ['equally far: the first held first', [4, 8, 6], [6], [], 6, 2, [4]],
  ['items left far behind go within the bound', [1, 2, 3, 997, 998, 999], [997, 998, 999], [1, 2, 3], 998, 10,
    [1, 2, 3]],
  ['far ones first, in the order held, then past the bound', [9, 1, 5, 6, 7, 8], [7, 8], [9, 1], 8, 3, [9, 1, 5]],
  ['a far item kept for printing stays', [1, 2, 50], [1, 50], [1], 50, 10, []],
  ['copies kept for printing all stay', [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
    [], 11, 10, []],
  ['printing over, only those near the view are kept', [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], [5, 6], [], 5, 10,
    [11, 0]],
];

for (const [name, held, kept, far, centre, bound, expected] of RELEASES) {
  test(`itemsToRelease: ${name}`, () => {
    assert.deepEqual(itemsToRelease(held, new Set(kept), new Set(far), centre, bound), expected);
  });
}
