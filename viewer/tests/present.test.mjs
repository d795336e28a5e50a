// What a presentation's keys and swipes ask for, and how a page's copy is
// turned inside its box.

import assert from 'node:assert/strict';
import test from 'node:test';

import { presentMove, swipeMove } from '../present.js';
import { hostTransform } from '../page_view.js';

// Each case: a key, and the move it asks for in a drawing of 12 pages. A
// presenter's remote sends PageDown and PageUp; p stays the page before.
const KEYS = [
  ['PageDown', { step: 1 }], ['PageUp', { step: -1 }], ['ArrowRight', { step: 1 }], ['ArrowLeft', { step: -1 }],
  ['ArrowDown', { step: 1 }], ['ArrowUp', { step: -1 }], [' ', { step: 1 }], ['Enter', { step: 1 }],
  ['Backspace', { step: -1 }], ['n', { step: 1 }], ['p', { step: -1 }], ['Home', { page: 1 }], ['End', { page: 12 }],
  ['Escape', 'leave'], ['P', 'leave'], ['g', null], ['x', null], ['Tab', null],
];

for (const [key, move] of KEYS) {
  test(`presenting, the key ${JSON.stringify(key)} asks for ${JSON.stringify(move)}`, () => {
    assert.deepEqual(presentMove(key, 12), move);
  });
}

// Each case: how far a finger moved (dx, dy), and the move it asks for.
const SWIPES = [
  [[-120, 10], { step: 1 }], [[120, -20], { step: -1 }], [[-30, 0], null], [[-80, 120], null], [[0, 0], null],
];

for (const [[dx, dy], move] of SWIPES) {
  test(`a swipe of (${dx}, ${dy}) asks for ${JSON.stringify(move)}`, () => assert.deepEqual(swipeMove(dx, dy), move));
}

// A page 300 wide and 200 tall at 200 %: turned, it stands 400 x 600 in its
// box, moved back from where the turn about its corner put it.
const TURNS = [
  [0, 2, 'scale(2)'],
  [0, 1, ''],
  [90, 2, 'translate(400px, 0px) rotate(90deg) scale(2)'],
  [180, 2, 'translate(600px, 400px) rotate(180deg) scale(2)'],
  [270, 2, 'translate(0px, 600px) rotate(270deg) scale(2)'],
];

for (const [rotation, factor, transform] of TURNS) {
  test(`a page turned by ${rotation} at ${factor * 100} % is drawn by "${transform}"`, () => {
    assert.equal(hostTransform({ width: 300, height: 200 }, factor, rotation), transform);
  });
}
