// The sizes that a drawing gives in its width, height and viewBox
// attributes, in CSS pixels.

var LENGTH = /^\s*([0-9]*\.?[0-9]+(?:e[+-]?[0-9]+)?)\s*(px|pt|pc|in|cm|mm)?\s*$/i;
var UNIT_PIXELS = { px: 1, pt: 4 / 3, pc: 16, in: 96, cm: 96 / 2.54, mm: 96 / 25.4 };

// Returns the number of CSS pixels that a width or height attribute gives,
// unrounded, or null when it is missing, relative or not a number.
export function exactPixels(value) {
  var match = value === null ? null : LENGTH.exec(value);
  if (match === null) return null;
  return Number(match[1]) * UNIT_PIXELS[(match[2] || 'px').toLowerCase()];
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
