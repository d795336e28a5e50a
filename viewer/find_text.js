// The text that find searches: the content of each page's <text> elements,
// read from the drawing's text without making a copy, and folded so that
// case, the width of characters and runs of white space do not count.

var TEXT_ELEMENT = /<((?:[A-Za-z_][\w.\-]*:)?text)[\s>][\s\S]*?<\/\1\s*>/g;
var ANY_TAG = /<[^>]*>/g;
var ENTITY = /&(?:#(\d+)|#x([0-9A-Fa-f]+)|(lt|gt|amp|quot|apos));/g;
var NAMED_ENTITIES = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };
var CDATA = /<!\[CDATA\[([\s\S]*?)\]\]>/g;
var WHITE_SPACE = /[\s\u00A0\u3000]/;

// Returns the character that a character reference or predefined entity
// stands for.
export function decodeEntities(text) {
  return text.replace(ENTITY, function (whole, decimal, hex, name) {
    if (name) return NAMED_ENTITIES[name];
    var code = decimal ? Number(decimal) : parseInt(hex, 16);
    return code > 0 && code <= 0x10FFFF ? String.fromCodePoint(code) : whole;
  });
}

// Returns the text content of each <text> element in `markup`, in order.
export function textContents(markup) {
  var contents = [];
  TEXT_ELEMENT.lastIndex = 0;
  var match;
  while ((match = TEXT_ELEMENT.exec(markup)) !== null) {
    var inner = match[0].replace(CDATA, function (whole, data) {
      return data.replace(/&/g, '&amp;').replace(/[<]/g, '&lt;');
    });
    contents.push(decodeEntities(inner.replace(ANY_TAG, '')));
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
