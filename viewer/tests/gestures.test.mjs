// How far the wheel zooms, and where the page must scroll so that the point
// under the pointer or the fingers stays there.

import assert from 'node:assert/strict';
import test from 'node:test';

import { wheelZoomFactor } from '../gestures.js';
import { scrollToKeepPoint, zoomSettingOf } from '../layout.js';

// [deltaY, deltaMode, factor]: a notch of 100 px zooms by e^0.2 either way;
// Firefox's lines are 16 px, a page 800.
const WHEELS = [
  [0, 0, 1],
  [-100, 0, 1.2214],
  [100, 0, 0.8187],
  [-3, 1, 1.1008],
  [1, 2, 0.2019],
  [-2.5, 0, 1.0050],
];

for (const [deltaY, deltaMode, factor] of WHEELS) {
  test(`wheelZoomFactor(${deltaY}, ${deltaMode}) is ${factor}`, () => {
    assert.ok(Math.abs(wheelZoomFactor(deltaY, deltaMode) - factor) < 1e-4, String(wheelZoomFactor(deltaY, deltaMode)));
  });
}

test('turns of the wheel one way and back come back to the zoom', () => {
  assert.ok(Math.abs(wheelZoomFactor(-120, 0) * wheelZoomFactor(120, 0) - 1) < 1e-12);
});

// [point, box before, box after, scroll]: the box's point under the pointer
// must come back under it.
const KEPT = [
  // Twice the size, the box standing where it was: scroll on by the point's
  // distance from the corner.
  [{ x: 110, y: 220 }, { left: 10, top: 20, width: 400, height: 300 },
    { left: 10, top: 20, width: 800, height: 600 }, { x: 100, y: 200 }],
  // Half the size: back by half the distance.
  [{ x: 110, y: 220 }, { left: 10, top: 20, width: 400, height: 300 },
    { left: 10, top: 20, width: 200, height: 150 }, { x: -50, y: -100 }],
  // The box moved (the layout kept its top below the toolbar) and grew.
  [{ x: 200, y: 100 }, { left: 0, top: -300, width: 500, height: 1000 },
    { left: -40, top: 58, width: 750, height: 1500 }, { x: 60, y: 558 }],
  // Same size, moved: scroll by the move.
  [{ x: 5, y: 5 }, { left: 0, top: 0, width: 100, height: 100 },
    { left: 30, top: -20, width: 100, height: 100 }, { x: 30, y: -20 }],
];

for (const [point, before, after, scroll] of KEPT) {
  test(`scrollToKeepPoint(${JSON.stringify(point)}, ${JSON.stringify(before)}, ${JSON.stringify(after)})`, () => {
    assert.deepEqual(scrollToKeepPoint(point, before, after), scroll);
  });
}

const SETTINGS = [
  [1, '100'],
  [1.357, '135.7'],
  [0.61666, '61.7'],
  [2.00049, '200'],
  [0.01, '10'],
  [12, '500'],
];

for (const [factor, setting] of SETTINGS) {
  test(`zoomSettingOf(${factor}) is "${setting}"`, () => assert.equal(zoomSettingOf(factor), setting));
}
