// How far the wheel zooms, and where the page must scroll so that the point
// under the pointer or the fingers stays there.

import assert from 'node:assert/strict';
import test from 'node:test';

import { wheelZoomFactor } from '../gestures.js';
import { fractionIn, scrollToKeepPoint, zoomSettingOf } from '../layout.js';

// [deltaY, deltaMode, pinch, factor]: a notch of 100 px zooms by e^0.2
// either way; Firefox's lines are 16 px, a page 800; a pinch's wheel of
// -40.5 px is the fingers spread by e^0.405, half as far again.
const WHEELS = [
  [0, 0, false, 1],
  [-100, 0, false, 1.2214],
  [100, 0, false, 0.8187],
  [-3, 1, false, 1.1008],
  [1, 2, false, 0.2019],
  [-2.5, 0, false, 1.0050],
  [-40.5, 0, true, 1.4993],
  [69.3, 0, true, 0.5001],
];

for (const [deltaY, deltaMode, pinch, factor] of WHEELS) {
  test(`wheelZoomFactor(${deltaY}, ${deltaMode}, ${pinch}) is ${factor}`, () => {
    const found = wheelZoomFactor(deltaY, deltaMode, pinch);
    assert.ok(Math.abs(found - factor) < 1e-4, String(found));
  });
}

test('turns of the wheel one way and back come back to the zoom', () => {
  assert.ok(Math.abs(wheelZoomFactor(-120, 0, false) * wheelZoomFactor(120, 0, false) - 1) < 1e-12);
});

// [point, box, fraction]: where the point falls in the box.
const FRACTIONS = [
  [{ x: 110, y: 220 }, { left: 10, top: 20, width: 400, height: 400 }, { x: 0.25, y: 0.5 }],
  [{ x: 0, y: 0 }, { left: -100, top: -50, width: 200, height: 100 }, { x: 0.5, y: 0.5 }],
  [{ x: 5, y: 130 }, { left: 10, top: 20, width: 100, height: 100 }, { x: -0.05, y: 1.1 }],
];

for (const [point, box, fraction] of FRACTIONS) {
  test(`fractionIn(${JSON.stringify(point)}, ${JSON.stringify(box)})`, () => {
    const found = fractionIn(point, box);
    assert.ok(Math.abs(found.x - fraction.x) < 1e-12 && Math.abs(found.y - fraction.y) < 1e-12, JSON.stringify(found));
  });
}

// [point, fraction, box after, scroll]: the place at the fraction of the
// box must come back under the point.
const KEPT = [
  // Twice the size, the box standing where it was: scroll on by the point's
  // distance from the corner.
  [{ x: 110, y: 220 }, { x: 0.25, y: 2 / 3 }, { left: 10, top: 20, width: 800, height: 600 }, { x: 100, y: 200 }],
  // Half the size: back by half the distance.
  [{ x: 110, y: 220 }, { x: 0.25, y: 2 / 3 }, { left: 10, top: 20, width: 200, height: 150 }, { x: -50, y: -100 }],
  // The box moved (the layout kept its top below the toolbar) and grew.
  [{ x: 200, y: 100 }, { x: 0.4, y: 0.4 }, { left: -40, top: 58, width: 750, height: 1500 }, { x: 60, y: 558 }],
  // Same size, moved: scroll by the move.
  [{ x: 5, y: 5 }, { x: 0.05, y: 0.05 }, { left: 30, top: -20, width: 100, height: 100 }, { x: 30, y: -20 }],
];

for (const [point, fraction, box, scroll] of KEPT) {
  test(`scrollToKeepPoint(${JSON.stringify(point)}, ${JSON.stringify(fraction)}, ${JSON.stringify(box)})`, () => {
    const found = scrollToKeepPoint(point, fraction, box);
    assert.ok(Math.abs(found.x - scroll.x) < 1e-9 && Math.abs(found.y - scroll.y) < 1e-9, JSON.stringify(found));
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
