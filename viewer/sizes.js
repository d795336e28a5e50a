// The sizes that a drawing gives in its width, height and viewBox
// attributes, in CSS pixels.

import { runEnd } from './markup.js';

// A length is read by sticky runs, which cannot backtrack: a crafted value
// costs its length.
var BLANK_RUN = /\s*/y;
var NUMBER = /(?:[0-9]+(?:\.[0-9]+)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?/y;
var UNIT = /px|pt|pc|in|cm|mm|%/iy;
var UNIT_PIXELS = { px: 1, pt: 4 / 3, pc: 16, in: 96, cm: 96 / 2.54, mm: 96 / 25.4 };

// Returns {number, unit} that a width or height attribute's value gives: a
// number that is not negative, blanks around it, and its unit in lower case
// ("" without one, "%" for a percentage); null for anything else.
export function readLength(value) {
  if (value === null) return null;
  NUMBER.lastIndex = runEnd(BLANK_RUN, value, 0);
  var number = NUMBER.exec(value);
  if (number === null) return null;
  var at = runEnd(BLANK_RUN, value, NUMBER.lastIndex);
  var unit = '';
  UNIT.lastIndex = at;
  var named = UNIT.exec(value);
  if (named !== null) {
    unit = named[0].toLowerCase();
    at = runEnd(BLANK_RUN, value, UNIT.lastIndex);
  }
  return at === value.length ? { number: Number(number[0]), unit: unit } : null;
}

// Returns the number of CSS pixels that a width or height attribute gives,
// unrounded, or null when it is missing, relative or not a number.
export function exactPixels(value) {
  var length = readLength(value);
  if (length === null || length.unit === '%') return null;
  return length.number * UNIT_PIXELS[length.unit || 'px'];
}

// Returns exactPixels(value) rounded to whole pixels, or null.
export function pixels(value) {
  var exact = exactPixels(value);
  return exact === null ? null : Math.round(exact);
}

// Returns {width, height} of a drawing shown whole: the root's own size,
// else its viewBox's, else the size a browser gives an SVG image of no size.
export function wholeSize(root) {
  var width = pixels(root.getAttribute('width'));
  var height = pixels(root.getAttribute('height'));
  var box = (root.getAttribute('viewBox') || '').trim().split(/[\s,]+/).map(Number);
  var hasBox = box.length === 4 && box[2] > 0 && box[3] > 0;
  if (width === null) width = hasBox ? Math.round(box[2]) : 300;
  if (height === null) height = hasBox ? Math.round(box[3]) : 150;
  return { width: width, height: height };
}
