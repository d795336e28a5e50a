// The tiles of pages hold a bounded number of pictures: picturesToRelease()
// picks those to give back; the keys move the focus among them:
// tileAfterKey() says to which.

import assert from 'node:assert/strict';
import test from 'node:test';

import { picturesToRelease, tileAfterKey } from '../page_tiles.js';

// Each case: the tiles that hold a picture, in the order they got it; those
// near the view; the tile last drawn; how many may be held; the tiles to
// give back, in order.
const RELEASES = [
  ['no more than may be held: none', [3, 4, 5], [3, 4, 5], 4, 3, []],
  ['one too many: the one furthest from the last drawn', [0, 1, 2, 3, 4], [3, 4], 4, 4, [0]],
  ['furthest first, on either side', [10, 2, 30, 19, 21], [20, 21], 21, 2, [2, 10, 30]],
  ['tiles near the view are kept past the bound', [5, 6, 7, 8], [5, 6, 7, 8], 6, 2, []],
  ['only tiles away from the view go, however many are near', [1, 5, 6, 7], [5, 6, 7], 7, 2, [1]],
  ['equally far: the first held first', [4, 8, 6], [6], 6, 2, [4]],
];

for (const [name, held, near, centre, kept, expected] of RELEASES) {
  test(`picturesToRelease: ${name}`, () => {
    assert.deepEqual(picturesToRelease(held, new Set(near), centre, kept), expected);
  });
}

// Each case: the key; the page whose tile has the focus; the pages; the
// tiles in a row; the page whose tile gets the focus (null: none moves).
const KEY_MOVES = [
  ['ArrowRight', 5, 20, 7, 6],
  ['ArrowLeft', 5, 20, 7, 4],
  ['ArrowDown', 5, 20, 7, 12],
  ['ArrowUp', 12, 20, 7, 5],
  ['ArrowUp', 3, 20, 7, 1],
  ['ArrowDown', 18, 20, 7, 20],
  ['ArrowLeft', 1, 20, 7, 1],
  ['ArrowRight', 20, 20, 7, 20],
  ['Home', 9, 20, 7, 1],
  ['End', 9, 20, 7, 20],
  ['ArrowDown', 2, 3, 1, 3],
  ['PageDown', 5, 20, 7, null],
  ['a', 5, 20, 7, null],
];

for (const [key, k, count, columns, expected] of KEY_MOVES) {
  test(`tileAfterKey: ${key} from page ${k} of ${count} in rows of ${columns} goes to ${expected}`, () => {
    assert.equal(tileAfterKey(key, k, count, columns), expected);
  });
}
