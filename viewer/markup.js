// The drawing's markup, read without parsing the drawing whole: its tags
// scanned for the page groups (the outermost elements whose id is
// page<number>), the text with every group emptied, and parsing with the
// parser's errors turned into exceptions.

import { SVG_NS } from './dom.js';

export var PAGE_ID = /^page[0-9]+$/;
export var XML_DECLARATION = /^\s*<\?xml\s[\s\S]*?\?>/;
var START_TAG = /<([^\s\/>!?]+)((?:[^>"']|"[^"]*"|'[^']*')*?)(\/?)>/y;
var END_TAG = /<\/([^\s>]+)\s*>/y;
var DECLARATION = /<!(?:[^>"'\[]|"[^"]*"|'[^']*'|\[(?:[^\]"']|"[^"]*"|'[^']*')*\])*>/y;
var PAGE_ID_ATTRIBUTE = /\sid\s*=\s*(["'])(page[0-9]+)\1/;
var VISIBILITY_ATTRIBUTE = /\svisibility\s*=\s*(["'])([^"']*)\1/;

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
  DECLARATION.lastIndex = at;
  if (!DECLARATION.test(text)) throw new Error('a declaration that does not end: ' + text.substr(at, 20));
  return DECLARATION.lastIndex;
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
  START_TAG.lastIndex = at;
  var tag = START_TAG.exec(text);
  if (tag === null) throw new Error('a tag that does not end: ' + text.substr(at, 40));
  return { kind: tag[3] === '/' ? 'empty' : 'start', name: tag[1], attributes: tag[2], end: START_TAG.lastIndex };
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
        PAGE_ID_ATTRIBUTE.exec(markup.attributes) : null;
      if (id !== null) {
        var visibility = VISIBILITY_ATTRIBUTE.exec(markup.attributes);
        group = {
          id: id[2], start: at, tagEnd: markup.end, depth: open.length,
          visibility: visibility === null ? null : visibility[2],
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

// Returns the index of the page group that holds `position`, or -1.
export function groupAt(groups, position) {
  var low = 0;
  var high = groups.length - 1;
  while (low <= high) {
    var middle = (low + high) >> 1;
    if (position < groups[middle].start) high = middle - 1;
    else if (position >= groups[middle].end) low = middle + 1;
    else return middle;
  }
  return -1;
}

// Returns what precedes and opens the root element: {prolog, start, name,
// at}, the text before its start tag without the XML declaration, the start
// tag, the element's name and where the tag starts; null when there is no
// root that holds anything.
export function rootOf(text) {
  for (var at = text.indexOf('<'); at !== -1; at = text.indexOf('<', at)) {
    var next = text.charCodeAt(at + 1);
    if (next === 33 || next === 63) {  // "!" or "?"
      at = skipMarkup(text, at);
      continue;
    }
    START_TAG.lastIndex = at;
    var tag = START_TAG.exec(text);
    if (tag === null || tag[3] === '/') return null;
    return {
      prolog: text.slice(0, at).replace(XML_DECLARATION, ''),
      start: text.slice(at, START_TAG.lastIndex),
      name: tag[1],
      at: at,
    };
  }
  return null;
}
