// The drawing's markup, read without parsing the drawing whole: its tags
// scanned for the page groups (the outermost elements whose id is
// page<number>), the text with every group emptied, and parsing with the
// parser's errors turned into exceptions.

import { SVG_NS } from './dom.js';

export var PAGE_ID = /^page[0-9]+$/;

// (Each reference costs the digits after its "&", which no other reference
// shares: a pass over the text is linear.)
var ENTITY = /&(?:#(\d+)|#x([0-9A-Fa-f]+)|(lt|gt|amp|quot|apos));/g;
var NAMED_ENTITIES = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

// Returns the character that a character reference or predefined entity
// stands for.
export function decodeEntities(text) {
  return text.replace(ENTITY, function (whole, decimal, hex, name) {
    if (name) return NAMED_ENTITIES[name];
    var code = decimal ? Number(decimal) : parseInt(hex, 16);
    return code > 0 && code <= 0x10FFFF ? String.fromCodePoint(code) : whole;
  });
}

// Every pass over the drawing's text is linear in its length: the scanners
// below step over each character a fixed number of times, and their regular
// expressions are sticky runs of one class of characters, which cannot
// backtrack.
var TAG_NAME = /[^\s\/>!?]+/y;
var TAG_RUN = /[^>"']*/y;
var END_TAG = /<\/([^\s>]+)\s*>/y;
var DECLARATION_RUN = /[^>"'\[\]<]*/y;
var BLANKS = /[ \t\n\r]*/y;
var ATTRIBUTE_NAME = /[^ \t\n\r=\/>"']+/y;

// Returns the index past the run of the sticky pattern `run` (one that
// cannot fail, such as a class of characters with *) that starts at `at`.
export function runEnd(run, text, at) {
  run.lastIndex = at;
  run.test(text);
  return run.lastIndex;
}

// Whether the character code is XML white space.
export function isBlank(code) {
  return code === 32 || code === 9 || code === 10 || code === 13;
}

// Returns the index just past the quoted run whose quote is at `at`, or -1
// when it does not close.
function pastQuoted(text, at) {
  var close = text.indexOf(text.charAt(at), at + 1);
  return close === -1 ? -1 : close + 1;
}

// Returns the index just past the declaration ("<!DOCTYPE ...>") at `at`, or
// -1 when it does not end. Quoted literals are passed over, and so are the
// comments and processing instructions of an internal subset ("[...]"), as
// the parser passes over them: a quote or a bracket inside one means
// nothing.
function declarationEnd(text, at) {
  var inSubset = false;
  for (var i = at + 2; i < text.length;) {
    i = runEnd(DECLARATION_RUN, text, i);
    var c = text.charAt(i);
    if (c === '"' || c === "'") {
      i = pastQuoted(text, i);
      if (i === -1) return -1;
    } else if (c === '[' || c === ']') {
      inSubset = c === '[';
      i += 1;
    } else if (c === '<' && inSubset && (text.startsWith('\x3C!--', i) || text.startsWith('<?', i))) {
      var comment = text.charAt(i + 1) === '!';
      var end = text.indexOf(comment ? '--\x3E' : '?>', i + (comment ? 4 : 2));
      if (end === -1) return -1;
      i = end + (comment ? 3 : 2);
    } else if (c === '>' && !inSubset) {
      return i + 1;
    } else if (c !== '') {
      i += 1;
    }
  }
  return -1;
}

// Returns the index just past the construct that starts with "<" at `at`:
// a comment, CDATA section, processing instruction or declaration.
function skipMarkup(text, at) {
  function past(terminator, from) {
    var end = text.indexOf(terminator, from);
    if (end === -1) throw new Error('the drawing ends inside ' + text.substr(at, 12) + '...');
    return end + terminator.length;
  }
  if (text.startsWith('\x3C!--', at)) return past('--\x3E', at + 4);
  if (text.startsWith('<![CDATA[', at)) return past(']]>', at + 9);
  if (text.startsWith('<?', at)) return past('?>', at + 2);
  var end = declarationEnd(text, at);
  if (end === -1) throw new Error('a declaration that does not end: ' + text.substr(at, 20));
  return end;
}

// Returns the index of the ">" that ends the start tag whose attributes
// begin at `from`, or -1 when the tag does not end. Quoted values may hold
// ">".
function startTagEnd(text, from) {
  var at = from;
  for (;;) {
    at = runEnd(TAG_RUN, text, at);
    if (at >= text.length) return -1;
    if (text.charCodeAt(at) === 62) return at;  // ">"
    at = pastQuoted(text, at);
    if (at === -1) return -1;
  }
}

// Returns the markup that starts with "<" at `at`: {kind, name, attributes,
// end}: its kind, "start", "empty" (a tag that closes itself), "end" or
// "other" (a comment, CDATA section, processing instruction or
// declaration), the element's name and the text of its attributes, and the
// index just past it. Throws when it does not end.
export function markupAt(text, at) {
  var next = text.charCodeAt(at + 1);
  if (next === 33 || next === 63) {  // "!" or "?"
    return { kind: 'other', name: '', attributes: '', end: skipMarkup(text, at) };
  }
  if (next === 47) {  // "/"
    END_TAG.lastIndex = at;
    var close = END_TAG.exec(text);
    if (close === null) throw new Error('an end tag that closes no open element: ' + text.substr(at, 40));
    return { kind: 'end', name: close[1], attributes: '', end: END_TAG.lastIndex };
  }
  TAG_NAME.lastIndex = at + 1;
  var nameEnd = TAG_NAME.test(text) ? TAG_NAME.lastIndex : -1;
  var end = nameEnd === -1 ? -1 : startTagEnd(text, nameEnd);
  if (end === -1) throw new Error('a tag that does not end: ' + text.substr(at, 40));
  var empty = end - 1 >= nameEnd && text.charCodeAt(end - 1) === 47;  // "/>"
  return {
    kind: empty ? 'empty' : 'start',
    name: text.slice(at + 1, nameEnd),
    attributes: text.slice(nameEnd, empty ? end - 1 : end),
    end: end + 1,
  };
}

// Returns the attributes written in `attributes` (a start tag's text after
// its name) as [{name, value, start, end}]: the name, the value as written
// between its quotes (references unresolved), and where the attribute
// starts and ends in the text. Text that is no `name="value"` is passed
// over.
export function readAttributes(attributes) {
  var found = [];
  var at = 0;
  while (at < attributes.length) {
    at = runEnd(BLANKS, attributes, at);
    var c = attributes.charAt(at);
    if (c === '"' || c === "'") {
      at = pastQuoted(attributes, at);
      if (at === -1) break;
      continue;
    }
    ATTRIBUTE_NAME.lastIndex = at;
    if (!ATTRIBUTE_NAME.test(attributes)) {
      at += 1;
      continue;
    }
    var start = at;
    var name = attributes.slice(start, ATTRIBUTE_NAME.lastIndex);
    at = runEnd(BLANKS, attributes, ATTRIBUTE_NAME.lastIndex);
    if (attributes.charAt(at) !== '=') continue;
    at = runEnd(BLANKS, attributes, at + 1);
    var quote = attributes.charAt(at);
    if (quote !== '"' && quote !== "'") continue;
    var end = pastQuoted(attributes, at);
    if (end === -1) break;
    found.push({ name: name, value: attributes.slice(at + 1, end - 1), start: start, end: end });
    at = end;
  }
  return found;
}

// Returns the value of the attribute `name` as written in `attributes`, or
// null.
export function attributeValue(attributes, name) {
  var list = readAttributes(attributes);
  for (var i = 0; i < list.length; i += 1) {
    if (list[i].name === name) return list[i].value;
  }
  return null;
}

// Returns the element's or attribute's name without its prefix.
export function localName(name) {
  return name.slice(name.indexOf(':') + 1);
}

// Calls visit(markup, at) for each markup (markupAt) from the first "<" at or
// after `from` up to `to`, in order; throws as markupAt does.
export function eachMarkup(text, from, to, visit) {
  for (var at = text.indexOf('<', from); at !== -1 && at < to; at = text.indexOf('<', at)) {
    var markup = markupAt(text, at);
    visit(markup, at);
    at = markup.end;
  }
}

// Returns the text without the XML declaration that may open it.
export function withoutXmlDeclaration(text) {
  var at = runEnd(BLANKS, text, 0);
  if (!text.startsWith('<?xml', at) || !isBlank(text.charCodeAt(at + 5))) return text;
  var end = text.indexOf('?>', at + 5);
  return end === -1 ? text : text.slice(end + 2);
}

// Reads the tags of the whole text and returns the outermost page groups,
// each as {id, start, tagEnd, closeStart, end, visibility}: offsets of its
// start tag, the end of the start tag, the start and the end of its end tag,
// and the value of its own visibility attribute (null without one). Throws
// when the tags do not nest.
export function findPageGroups(text) {
  var groups = [];
  var open = [];
  var group = null;
  for (var at = text.indexOf('<'); at !== -1; at = text.indexOf('<', at)) {
    var markup = markupAt(text, at);
    if (markup.kind === 'end') {
      if (open.pop() !== markup.name) {
        throw new Error('an end tag that closes no open element: ' + text.substr(at, 40));
      }
      if (group !== null && open.length === group.depth) {
        group.closeStart = at;
        group.end = markup.end;
        groups.push(group);
        group = null;
      }
    } else if (markup.kind !== 'other') {
      var id = group === null && markup.attributes.indexOf('page') !== -1 ?
        attributeValue(markup.attributes, 'id') : null;
      if (id !== null && PAGE_ID.test(id)) {
        group = {
          id: id, start: at, tagEnd: markup.end, depth: open.length,
          visibility: attributeValue(markup.attributes, 'visibility'),
        };
        if (markup.kind === 'empty') {
          group.closeStart = group.end = group.tagEnd;
          groups.push(group);
          group = null;
        }
      }
      if (markup.kind === 'start') open.push(markup.name);
    }
    at = markup.end;
  }
  if (open.length !== 0) throw new Error('the element "' + open.pop() + '" is never closed');
  return groups;
}

// Returns the drawing's text with the content of every page group left out.
export function withEmptyPages(text, groups) {
  var pieces = [];
  var from = 0;
  groups.forEach(function (group) {
    pieces.push(text.slice(from, group.tagEnd));
    from = group.closeStart;
  });
  pieces.push(text.slice(from));
  return pieces.join('');
}

// Parses `text` as SVG and returns the document, or throws an Error that
// says why it is none. The parsers report an error by an element
// "parsererror" of their own namespace (Chromium's holds the detail in a div).
export function parseDrawing(text) {
  var drawing = new DOMParser().parseFromString(text, 'image/svg+xml');
  var errors = drawing.getElementsByTagNameNS('*', 'parsererror');
  for (var i = 0; i < errors.length; i += 1) {
    if (errors[i].namespaceURI !== SVG_NS) {
      var detail = errors[i].getElementsByTagNameNS('*', 'div')[0] || errors[i];
      throw new Error(detail.textContent.trim());
    }
  }
  return drawing;
}

// Returns what precedes and opens the root element: {prolog, start, name,
// at}, the text before its start tag without the XML declaration, the start
// tag, the element's name and where the tag starts; null when there is no
// root that holds anything.
export function rootOf(text) {
  for (var at = text.indexOf('<'); at !== -1; at = text.indexOf('<', at)) {
    var markup = markupAt(text, at);
    if (markup.kind === 'other') {
      at = markup.end;
      continue;
    }
    if (markup.kind !== 'start') return null;
    return {
      prolog: withoutXmlDeclaration(text.slice(0, at)),
      start: text.slice(at, markup.end),
      name: markup.name,
      at: at,
    };
  }
  return null;
}
