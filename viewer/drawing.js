// The drawing: its text, its page groups, how copies treat them, the
// skeleton (the drawing parsed with every page group emptied), the language
// its text is drawn in, and for each page riruride found whether the viewer
// reads the same page there.
//
// A large drawing takes seconds to parse whole, so it is never parsed as one
// document. The text is read once for its tags; the page groups are found in
// it, and the rest, with each group emptied, is parsed as SVG: that finds the
// errors outside the pages.

import { attributeValue, decodeEntities, findPageGroups, parseDrawing, rootOf, withEmptyPages } from './markup.js';
import { encodingLanguage } from './source_text.js';
import { copyPlan } from './copy_text.js';

// The longest side of a page that the viewer shows, in CSS pixels: 200
// inches (5.08 m) at 96 to the inch, beyond any paper and the most a sheet
// of a PDF holds, so that every page shown can be printed. A longer page
// shows a message, in a box of MESSAGE_SIZE.
var LONGEST_PAGE_SIDE = 19200;
var MESSAGE_SIZE = { width: 600, height: 200 };

// What riruride counts as a page group: a line that holds this marker and,
// anywhere on it, "width" and "height" each followed by a digit
// (scan/character_scan.h). The marker starts the group's start tag.
var PAGE_MARKER = '<g id="page';

// Returns the drawing made from the decoded text: its page groups; how
// copies treat the hidden ones (copyPlan: removable, keepsPlaces,
// styleMayDiffer, animates, heldWhole); its root's start; the skeleton; and
// `problems`, for each page of `sizes` (the pages riruride found, [{width,
// height}]), null when the viewer reads the same page, else what is wrong
// (pageProblems). Throws when the tags do not nest or the skeleton does not
// parse.
export function readDrawing(text, sizes) {
  var groups = findPageGroups(text);
  var plan = copyPlan(text, groups);
  var drawing = {
    text: text,
    groups: groups,
    removable: plan.removable,
    keepsPlaces: plan.keepsPlaces,
    styleMayDiffer: plan.styleMayDiffer,
    animates: plan.animates,
    heldWhole: plan.heldWhole,
    paintsBackground: /background/i.test(text),
    root: rootOf(text),
  };
  drawing.problems = pageProblems(drawing, sizes || []);
  drawing.skeleton = parseDrawing(withEmptyPages(text, groups));
  return drawing;
}

// Returns the language the drawing's text is drawn in: its root's own
// xml:lang or lang, else the language its encoding implies (Shift_JIS:
// Japanese), else "" (none, whatever the browser's language).
export function drawingLanguage(drawing, encoding) {
  var attributes = drawing.root === null ? '' : drawing.root.start.slice(1 + drawing.root.name.length);
  var own = attributeValue(attributes, 'xml:lang');
  if (own === null) own = attributeValue(attributes, 'lang');
  if (own !== null) return decodeEntities(own).trim();
  return encodingLanguage(encoding) || '';
}

// Returns the index of the start of the line that holds `at`, looking back
// no further than `from`.
function lineStart(text, at, from) {
  while (at > from && text.charAt(at - 1) !== '\n' && text.charAt(at - 1) !== '\r') at -= 1;
  return at;
}

function lineEnd(text, at) {
  for (; at < text.length; at += 1) {
    var c = text.charAt(at);
    if (c === '\n' || c === '\r') return at;
  }
  return text.length;
}

// Whether `word` occurs in `line` with a digit somewhere after it.
function numberAfter(line, word) {
  var at = line.indexOf(word);
  return at !== -1 && /[0-9]/.test(line.slice(at + word.length));
}

// Returns where riruride saw each page: the place of the page group marker
// on each line that it counts as a page, in order.
export function pageLines(text) {
  var places = [];
  var done = 0;
  for (var at = text.indexOf(PAGE_MARKER); at !== -1; at = text.indexOf(PAGE_MARKER, done)) {
    var start = lineStart(text, at, done);
    done = lineEnd(text, at);
    var line = text.slice(start, done);
    if (numberAfter(line, 'width') && numberAfter(line, 'height')) places.push(at);
  }
  return places;
}

// Returns the size at which the viewer lays out a page of `size` ({width,
// height}) with `problem` (pageProblems'): its own, or for a page longer
// than it shows, the size of the box of its message.
export function shownSize(size, problem) {
  return problem === 'large' ? MESSAGE_SIZE : size;
}

// Returns the number that riruride reads in an attribute's value: the first
// digits in it, with the digits after a point; null without a digit.
function firstNumber(value) {
  var number = value === null ? null : /[0-9]+(?:\.[0-9]+)?/.exec(value);
  return number === null ? null : Number(number[0]);
}

function sameLength(value, length) {
  var number = firstNumber(value);
  return number !== null && Math.abs(number - length) <= 1e-6 * Math.max(1, length);
}

// Returns, for each page of `sizes`, null when the viewer reads the page that
// riruride found, else why not: "large" when a side is longer than
// LONGEST_PAGE_SIDE, "unread" when the drawing has no page group page<k>
// where riruride saw page k (the group is missing, or the line riruride
// counted lies elsewhere, in a comment, an attribute's value or a
// declaration) or the group's own width and height are not the page's.
export function pageProblems(drawing, sizes) {
  var lines = pageLines(drawing.text);
  var byId = new Map();
  drawing.groups.forEach(function (group) {
    if (!byId.has(group.id)) byId.set(group.id, group);
  });
  return sizes.map(function (size, index) {
    if (size.width > LONGEST_PAGE_SIDE || size.height > LONGEST_PAGE_SIDE) return 'large';
    var group = byId.get('page' + (index + 1));
    if (group === undefined || group.start !== lines[index]) return 'unread';
    var attributes = drawing.text.slice(group.start + 2, group.tagEnd);
    var fits = sameLength(attributeValue(attributes, 'width'), size.width) &&
      sameLength(attributeValue(attributes, 'height'), size.height);
    return fits ? null : 'unread';
  });
}
