// The text that find searches: the content of each page's <text> elements,
// read from the drawing's text without making a copy, and folded so that
// case, the width of characters and runs of white space do not count.

import { decodeEntities, markupAt } from './markup.js';

var WHITE_SPACE = /[\s\u00A0\u3000]/;

function isTextElement(name) {
  return name === 'text' || name.endsWith(':text');
}

// Returns the text content of each <text> element in `markup` (which nests),
// in order: its character data with references resolved, its CDATA sections
// as they are, and the text of the elements inside it. A text element that
// closes itself holds no piece, and markup inside comments is none. One
// pass over the tags.
export function textContents(markup) {
  var contents = [];
  var pieces = null;
  var depth = 0;
  var from = 0;
  for (var at = markup.indexOf('<'); at !== -1; at = markup.indexOf('<', from)) {
    if (pieces !== null) pieces.push(decodeEntities(markup.slice(from, at)));
    var tag = markupAt(markup, at);
    from = tag.end;
    if (tag.kind === 'other') {
      if (pieces !== null && markup.startsWith('<![CDATA[', at)) pieces.push(markup.slice(at + 9, tag.end - 3));
    } else if (tag.kind === 'start' && (pieces !== null || isTextElement(tag.name))) {
      if (pieces === null) pieces = [];
      depth += 1;
    } else if (tag.kind === 'end' && pieces !== null) {
      depth -= 1;
      if (depth === 0) {
        contents.push(pieces.join(''));
        pieces = null;
      }
    }
  }
  return contents;
}

// Returns `pieces` (strings) folded into one text, and for each of its
// characters where it came from: {text, from: [[piece, offset], ...]}.
// Folding makes upper and lower case, full and half width alike, turns each
// run of white space into one blank and drops white space at the ends of a
// piece; pieces are joined by "\n", which no query holds.
export function foldPieces(pieces) {
  var out = [];
  var from = [];
  pieces.forEach(function (piece, index) {
    if (index > 0) {
      out.push('\n');
      from.push([index - 1, pieces[index - 1].length]);
    }
    var blank = false;
    var started = false;
    for (var offset = 0; offset < piece.length; offset += 1) {
      var code = piece.codePointAt(offset);
      var character = String.fromCodePoint(code);
      // A half-width kana and its voiced mark fold into one character.
      var mark = piece.charCodeAt(offset + character.length);
      if (mark === 0xFF9E || mark === 0xFF9F) character += piece.charAt(offset + character.length);
      if (WHITE_SPACE.test(character)) {
        blank = started;
      } else {
        if (blank) {
          out.push(' ');
          from.push([index, offset - 1]);
          blank = false;
        }
        started = true;
        var folded = character.normalize('NFKC').toLowerCase();
        for (var i = 0; i < folded.length; i += 1) {
          out.push(folded.charAt(i));
          from.push([index, offset]);
        }
      }
      offset += character.length - 1;
    }
  });
  return { text: out.join(''), from: from };
}

// Returns the query folded as the pages' text is, or '' when it holds nothing
// to find.
export function foldQuery(query) {
  return foldPieces([query]).text;
}

// Returns the start of every match of `query` (already folded) in `text`.
export function matchStarts(text, query) {
  var starts = [];
  if (query === '') return starts;
  for (var at = text.indexOf(query); at !== -1; at = text.indexOf(query, at + query.length)) {
    starts.push(at);
  }
  return starts;
}
