// The pictures and fonts the document carries (document/carried_files.h):
// each file's bytes, in base64, in an element of its own, and every spelling
// by which the drawing links it. Before the drawing is read, each link that
// names a carried file (an href, xlink:href or src value, or what stands in
// a url()) is swapped for a data: URL of the file, so that the copies, the
// pictures of the thumbnails and the pages saved as SVG or PNG hold the file
// itself; every other link stays as the drawing spells it, and the
// document's policy lets it load nothing.
//
// carriedLinks(files, encoding, readCarrier) -> Map
//   what takes the place of each spelling of each carried file (its data:
//   URL), by the spelling's key; `readCarrier(id)` returns the base64 text
//   of the element `id`, null when there is none (the file is then left out).
// carryLinks(text, links) -> the text with the links swapped.

import { decodeEntities } from './find_text.js';
import { charactersText } from './viewer_data.js';

var BLANKS_AROUND = /^[ \t\r\n]+|[ \t\r\n]+$/g;
var LINE_BREAKS = /[\t\r\n]/g;
// An href, xlink:href (any prefix) or src attribute up to its opening quote,
// or the start of a url(); neither has a quantifier inside another.
var LINK_START = /(\s(?:[A-Za-z_][\w.\-]*:)?(?:href|src)[ \t\r\n]*=[ \t\r\n]*)(["'])|[uU][rR][lL]\(/g;
var CSS_NAME_CHARACTER = /[\w\-]/;
// How many characters of a link's spelling one character of its key may
// take at most (a character reference), and what blanks may add.
var SPELLING_PER_KEY = 10;
var SPELLING_EXTRA = 64;

// Returns the key of a link's value as the drawing spells it: its tabs and
// line ends read as blanks, its character references resolved, the blanks
// and one pair of quotes around it taken away.
export function linkKey(value) {
  var text = decodeEntities(value.replace(LINE_BREAKS, ' ')).replace(BLANKS_AROUND, '');
  var first = text.charAt(0);
  if (text.length >= 2 && (first === '"' || first === "'") && text.charAt(text.length - 1) === first) {
    text = text.slice(1, -1).replace(BLANKS_AROUND, '');
  }
  return text;
}

// Returns what takes a link's place: the file's data: URL and the link's
// own fragment, written so that it stays text in an attribute.
function replacementFor(dataUrl, key) {
  var hash = key.indexOf('#');
  if (hash < 0) return dataUrl;
  return dataUrl + key.slice(hash).replace(/&/g, '&amp;').replace(/[<]/g, '&lt;')
    .replace(/"/g, '&quot;').replace(/'/g, '&apos;');
}

export function carriedLinks(files, encoding, readCarrier) {
  var links = new Map();
  (files || []).forEach(function (file) {
    var base64 = readCarrier(file.carrier);
    if (base64 === null) return;
    var dataUrl = 'data:' + file.type + ';base64,' + base64.replace(/\s+/g, '');
    file.refs.forEach(function (spelling) {
      var key = linkKey(charactersText(spelling, encoding));
      if (key !== '') links.set(key, replacementFor(dataUrl, key));
    });
  });
  return links;
}

// Returns the end of the url() value that starts at `start` (just after
// "url("): the index of its ")", or -1 when it has none within `limit`
// characters or holds what a url() cannot.
function urlEnd(text, start, limit) {
  var at = start;
  var stop = Math.min(text.length, start + limit);
  while (at < stop && ' \t\r\n'.indexOf(text.charAt(at)) >= 0) at += 1;
  var quote = text.charAt(at);
  if (quote === '"' || quote === "'") {
    for (at += 1; at < stop && text.charAt(at) !== quote; at += 1) {
      if ('\r\n<'.indexOf(text.charAt(at)) >= 0) return -1;
    }
    for (at += 1; at < stop && ' \t\r\n'.indexOf(text.charAt(at)) >= 0; at += 1);
    return at < stop && text.charAt(at) === ')' ? at : -1;
  }
  for (; at < stop; at += 1) {
    var c = text.charAt(at);
    if (c === ')') return at;
    if ('"\'(<>'.indexOf(c) >= 0) return -1;
  }
  return -1;
}

export function carryLinks(text, links) {
  if (links.size === 0) return text;
  var longest = 0;
  links.forEach(function (value, key) { longest = Math.max(longest, key.length); });
  var limit = longest * SPELLING_PER_KEY + SPELLING_EXTRA;
  var pieces = [];
  var copied = 0;
  var swap = function (start, end) {
    var replacement = links.get(linkKey(text.slice(start, end)));
    if (replacement === undefined) return;
    pieces.push(text.slice(copied, start), replacement);
    copied = end;
  };
  var start = new RegExp(LINK_START.source, 'g');
  var match;
  while ((match = start.exec(text)) !== null) {
    var valueStart = start.lastIndex;
    if (match[2]) {
      // An attribute's value is passed over whole, whatever it holds.
      var valueEnd = text.indexOf(match[2], valueStart);
      if (valueEnd < 0) break;
      swap(valueStart, valueEnd);
      start.lastIndex = valueEnd + 1;
    } else if (!CSS_NAME_CHARACTER.test(text.charAt(match.index - 1))) {
      var close = urlEnd(text, valueStart, limit);
      if (close >= 0) {
        swap(valueStart, close);
        start.lastIndex = close + 1;
      }
    }
  }
  if (pieces.length === 0) return text;
  pieces.push(text.slice(copied));
  return pieces.join('');
}
