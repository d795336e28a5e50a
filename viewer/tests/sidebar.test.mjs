// The sidebar marks the current entry at most once an interval while the
// reader scrolls: throttled() decides when. The arrow keys, Home and End
// move along its tabs: tabAfterKey() says to which.

import assert from 'node:assert/strict';
import test from 'node:test';

import { OUTLINE_LEVELS, outlineLevels, tabAfterKey, throttled } from '../sidebar.js';

// Each case: the moments (ms) of the calls; the moments the action runs,
// with an interval of 200 ms.
const THROTTLED = [
  ['one call runs at once', [0], [0]],
  ['calls further apart than the interval each run at once', [0, 250, 600], [0, 250, 600]],
  ['calls within the interval run once, at its end', [0, 10, 50, 190], [0, 200]],
  ['a steady stream runs once an interval, the last call included', [0, 40, 80, 120, 160, 200, 240, 280], [0, 200, 400]],
  ['a call just after a carried-out one waits for the next end', [0, 100, 250], [0, 200, 400]],
];

for (const [name, calls, expected] of THROTTLED) {
  test(`throttled: ${name}`, (t) => {
    t.mock.timers.enable({ apis: ['setTimeout', 'Date'], now: 0 });
    // A millisecond at a time: the timers then read the time they are due.
    const advanceTo = (end) => { while (Date.now() < end) t.mock.timers.tick(1); };
    const runs = [];
    const call = throttled(() => runs.push(Date.now()), 200);
    for (const at of calls) {
      advanceTo(at);
      call();
    }
    advanceTo(calls[calls.length - 1] + 1000);
    assert.deepEqual(runs, expected);
  });
}

// Each case: the depths of the outline's rows, and the levels at which the
// list shows them (at most OUTLINE_LEVELS deep, one below the row before at
// most).
const LEVELS = [
  ['no rows', [], []],
  ['a chapter with two parts, then another', [0, 1, 1, 0], [0, 1, 1, 0]],
  ['twenty levels: the deeper ones at the twelfth, in order',
    [...Array(20).keys()], [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11]],
  ['back up from the deepest level', [...Array(15).keys(), 2, 3], [...Array(12).keys(), 11, 11, 11, 2, 3]],
  ['a first row below the top holds on to the top', [3, 4, 5], [0, 1, 2]],
  ['a row two below the one before', [0, 2, 2], [0, 1, 1]],
];

for (const [name, depths, expected] of LEVELS) {
  test(`outlineLevels: ${name}`, () => {
    assert.deepEqual(outlineLevels(depths.map((depth, index) => ({ page: index + 1, title: '', depth }))), expected);
  });
}

test('outlineLevels: 100,000 nested entries, the last at the deepest level', () => {
  const rows = Array.from({ length: 100000 }, (_, index) => ({ page: index + 1, title: 'x', depth: index }));
  const levels = outlineLevels(rows);
  assert.equal(levels.length, 100000);
  assert.deepEqual([levels[10], levels[11], levels[99999]], [10, 11, OUTLINE_LEVELS - 1]);
  assert.equal(OUTLINE_LEVELS, 12);
});

// Each case: the key, the tab it is pressed on, how many tabs; the tab it
// moves to, or null.
const TAB_KEYS = [
  ['ArrowRight', 0, 2, 1],
  ['ArrowRight', 1, 2, 0],
  ['ArrowLeft', 0, 2, 1],
  ['ArrowLeft', 2, 3, 1],
  ['Home', 2, 3, 0],
  ['End', 0, 3, 2],
  ['ArrowDown', 0, 2, null],
  ['Enter', 1, 2, null],
  ['a', 0, 2, null],
];

for (const [key, index, count, expected] of TAB_KEYS) {
  test(`tabAfterKey: ${key} on tab ${index} of ${count} moves to ${expected}`, () => {
    assert.equal(tabAfterKey(key, index, count), expected);
  });
}
