// The keys move the focus among the tiles of pages: tileAfterKey() says to
// which. (Which tiles hold a picture is the drawing queue's to say:
// drawing_queue.test.mjs.)

import assert from 'node:assert/strict';
import test from 'node:test';

import { tileAfterKey } from '../page_tiles.js';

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
