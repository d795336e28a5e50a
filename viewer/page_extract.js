// One page taken out of the drawing: the text of a standalone SVG file that
// holds page k as its copy shows it, and little else. The file keeps the
// drawing's prolog, its root with the root's namespaces and presentation
// attributes, everything outside the page groups (shared definitions, style
// sheets, fonts), and page k's group, shown. Of the other page groups it
// keeps only what the page uses: the elements that something kept refers to
// by id (href, xlink:href, url(#id)), followed from one to the next, each
// with the start tags of its ancestors so that the style rules that match it
// still do, and every style sheet, since a style sheet in one page's group
// may style another's. Style rules are kept whole: those that name other
// pages' elements select nothing in the file. When the drawing has a style
// sheet, every page group keeps its place, emptied, so that rules that
// select by position select what they did. The file is the page's size and
// shows the drawing's user space where the copy does (see pageRoot).
// Scripts, event handlers and script URLs are left out: the file is handed
// on. It is made from the text, read without parsing the drawing whole.

import { SVG_NS } from './dom.js';
import { groupAt, markupAt, PAGE_ID } from './markup.js';
import {
  CONTENT_SELECTOR, CSS_VISIBILITY, ID_ATTRIBUTE, REFERENCE, STYLE_ELEMENT, STYLE_SHEET, tagIn, visibilityIn
} from './copy_text.js';
import { EVENT_HANDLER, isScriptUrl } from './inert.js';
import { exactPixels } from './sizes.js';
import { decodeEntities } from './find_text.js';

var XML_HEAD = '<?xml version="1.0" encoding="UTF-8"?>';
var BLANKS = /\s*/y;
var ATTRIBUTE = /(\s+)([^\s=\/>]+)(\s*=\s*)("[^"]*"|'[^']*')/g;
var ANIMATION = /<(?:[A-Za-z_][\w.\-]*:)?(?:animate|set)[\s\/>A-Z]/;

function localName(name) {
  return name.slice(name.indexOf(':') + 1);
}

// Returns the attributes' text without event handlers and script URLs.
function inertAttributes(attributes) {
  return attributes.replace(ATTRIBUTE, function (whole, space, name, equals, quoted) {
    var acts = EVENT_HANDLER.test(localName(name)) || isScriptUrl(decodeEntities(quoted.slice(1, -1)));
    return acts ? '' : whole;
  });
}

// Returns the start tag without event handlers and script URLs.
function inertTag(tag) {
  var markup = markupAt(tag, 0);
  var head = 1 + markup.name.length;
  return tag.slice(0, head) + inertAttributes(markup.attributes) + tag.slice(head + markup.attributes.length);
}

// Returns the index just past the element whose start tag is at `at`.
function elementEnd(text, at) {
  var depth = 0;
  for (; at !== -1; at = text.indexOf('<', at)) {
    var markup = markupAt(text, at);
    if (markup.kind === 'start') depth += 1;
    else if (markup.kind === 'end') depth -= 1;
    at = markup.end;
    if (depth === 0) return at;
  }
  throw new Error('an element that is never closed');
}

// Returns text[from, to), whole elements and text, without its script
// elements and without the attributes that would act.
function inertText(text, from, to) {
  var pieces = [];
  var copied = from;
  var at = text.indexOf('<', from);
  while (at !== -1 && at < to) {
    var markup = markupAt(text, at);
    var next = markup.end;
    if (markup.kind === 'start' || markup.kind === 'empty') {
      pieces.push(text.slice(copied, at));
      if (localName(markup.name) === 'script') {
        next = elementEnd(text, at);
      } else {
        pieces.push(inertTag(text.slice(at, markup.end)));
      }
      copied = next;
    }
    at = text.indexOf('<', next);
  }
  pieces.push(text.slice(copied, to));
  return pieces.join('');
}

// Returns the elements inside the group, in order, each {start, tagEnd,
// closeStart, end, parent, children} (parent null for the group's children).
function elementsOf(text, group) {
  var elements = [];
  var open = [];
  for (var at = text.indexOf('<', group.tagEnd); at !== -1 && at < group.closeStart; at = text.indexOf('<', at)) {
    var markup = markupAt(text, at);
    if (markup.kind === 'end') {
      var closed = open.pop();
      closed.closeStart = at;
      closed.end = markup.end;
    } else if (markup.kind !== 'other') {
      var parent = open.length === 0 ? null : open[open.length - 1];
      var made = { start: at, tagEnd: markup.end, closeStart: markup.end, end: markup.end, parent: parent, children: [] };
      if (parent !== null) parent.children.push(made);
      elements.push(made);
      if (markup.kind === 'start') open.push(made);
    }
    at = markup.end;
  }
  return elements;
}

// Returns the element of `elements` whose start tag holds `position`, or null.
function elementAt(elements, position) {
  var low = 0;
  var high = elements.length - 1;
  while (low <= high) {
    var middle = (low + high) >> 1;
    if (elements[middle].start > position) high = middle - 1;
    else low = middle + 1;
  }
  var found = elements[high];
  return found !== undefined && position < found.tagEnd ? found : null;
}

// Returns, for each page group, whether the page's file holds it whole: when
// copy k shows it, or when what shows may depend on more of it than what is
// referred to: an animation anywhere, a style sheet that selects by content
// or sets visibility outside the groups, a visibility set inside the group,
// or another page group within it.
function groupsHeldWhole(drawing, k) {
  var text = drawing.text;
  var groups = drawing.groups;
  var all = ANIMATION.test(text) || (STYLE_SHEET.test(text) && CONTENT_SELECTOR.test(text));
  var whole = groups.map(function (group) { return all || visibilityIn(k, group) !== 'hidden'; });
  var visibility = /visibility/g;
  var match;
  while ((match = visibility.exec(text)) !== null) {
    var owner = groupAt(groups, match.index);
    var css = CSS_VISIBILITY.test(text.substr(match.index, 40));
    if (owner === -1 && css) return groups.map(function () { return true; });
    if (owner !== -1 && (css || match.index >= groups[owner].tagEnd)) whole[owner] = true;
  }
  var ids = new RegExp(ID_ATTRIBUTE.source, 'g');
  while ((match = ids.exec(text)) !== null) {
    var holder = groupAt(groups, match.index);
    if (holder !== -1 && match[2] !== groups[holder].id && PAGE_ID.test(match[2])) whole[holder] = true;
  }
  return whole;
}

// Returns the place of each id's first element in the text.
function idPlaces(text) {
  var places = new Map();
  var ids = new RegExp(ID_ATTRIBUTE.source, 'g');
  var match;
  while ((match = ids.exec(text)) !== null) {
    if (!places.has(match[2])) places.set(match[2], match.index);
  }
  return places;
}

// Calls found(id, index) for each id that `text` refers to, with the index
// of the reference.
function eachReference(text, found) {
  var references = new RegExp(REFERENCE.source, 'g');
  var match;
  while ((match = references.exec(text)) !== null) found(match[2] !== undefined ? match[2] : match[3], match.index);
}

// Returns, for each page group not held whole, the set of its elements that
// the page uses (an empty set when none): the style sheets, and what the rest
// of the file refers to, followed from one to the next.
function usedElements(drawing, whole) {
  var text = drawing.text;
  var groups = drawing.groups;
  var trees = new Map();
  var used = groups.map(function () { return new Set(); });
  var places = idPlaces(text);
  var seen = new Set();
  var waiting = [];
  function refer(id) {
    if (!seen.has(id)) {
      seen.add(id);
      waiting.push(id);
    }
  }
  // Takes the element at `position` of a group not held whole into the file.
  function use(position) {
    var index = groupAt(groups, position);
    if (index === -1 || whole[index]) return;
    if (!trees.has(index)) trees.set(index, elementsOf(text, groups[index]));
    var found = elementAt(trees.get(index), position);
    if (found === null || used[index].has(found)) return;
    used[index].add(found);
    eachReference(text.slice(found.start, found.end), refer);
  }
  // What the file holds whole refers first.
  eachReference(text, function (id, position) {
    var owner = groupAt(groups, position);
    if (owner === -1 || whole[owner]) refer(id);
  });
  var styles = new RegExp(STYLE_ELEMENT.source, 'g');
  var match;
  while ((match = styles.exec(text)) !== null) use(match.index);
  while (waiting.length !== 0) {
    var place = places.get(waiting.pop());
    if (place !== undefined) use(place);
  }
  return groups.map(function (group, index) {
    return whole[index] ? null : { elements: trees.get(index) || [], used: used[index] };
  });
}

// Returns the group's content cut down to the used elements, each whole, and
// the start and end tags of their ancestors.
function usedContent(text, kept) {
  var onPath = new Set();
  kept.used.forEach(function (element) {
    for (var up = element.parent; up !== null && !onPath.has(up); up = up.parent) onPath.add(up);
  });
  var pieces = [];
  function put(element) {
    if (kept.used.has(element)) {
      pieces.push(inertText(text, element.start, element.end));
    } else if (onPath.has(element)) {
      pieces.push(inertTag(text.slice(element.start, element.tagEnd)));
      element.children.forEach(put);
      pieces.push(text.slice(element.closeStart, element.end));
    }
  }
  kept.elements.forEach(function (element) {
    if (element.parent === null) put(element);
  });
  return pieces.join('');
}

// Returns the length that the root's width or height attribute gives in the
// copy, where the root's box is the page's (`page` pixels long).
function rootLength(value, page) {
  if (value === undefined) return page;
  var percent = /^\s*([0-9]*\.?[0-9]+)\s*%\s*$/.exec(value);
  if (percent !== null) return Number(percent[1]) / 100 * page;
  var exact = exactPixels(value);
  return exact === null ? page : exact;
}

function numberText(value) {
  return String(Math.round(value * 1e6) / 1e6 + 0);
}

// Returns the root's attributes by name, their values read.
function attributesOf(markup) {
  var values = {};
  markup.attributes.replace(ATTRIBUTE, function (whole, space, name, equals, quoted) {
    values[name] = decodeEntities(quoted.slice(1, -1));
    return whole;
  });
  return values;
}

// Returns {open, close}: what opens the file's root and what closes it
// besides the drawing's own end tag. A root whose box is the page's (as a
// root of 100 % is) keeps its viewBox, its width and height set to the
// page's. A root of another size keeps its place in an outer root of the
// page's size, which clips it to the page as the copy does, while the root
// itself, left as it is, clips what it draws to its own box and gives
// lengths in percent what it gives them in the copy. The outer root takes
// the root's background, which the copy paints on the whole page, and
// `language` as its xml:lang when the drawing names no language.
function pageRoot(tag, size, language) {
  var markup = markupAt(tag, 0);
  var values = attributesOf(markup);
  var pageSize = ' width="' + numberText(size.width) + '" height="' + numberText(size.height) + '"';
  var pageBox = ' viewBox="0 0 ' + numberText(size.width) + ' ' + numberText(size.height) + '"';
  var named = /\s(?:xml:)?lang\s*=/.test(markup.attributes);
  var lang = language && !named ? ' xml:lang="' + language.replace(/[^\w\-]/g, '') + '"' : '';
  var head = 1 + markup.name.length;
  var tail = tag.slice(head + markup.attributes.length);
  var fits = Math.abs(rootLength(values.width, size.width) - size.width) < 1e-6 &&
    Math.abs(rootLength(values.height, size.height) - size.height) < 1e-6;
  if (fits) {
    var kept = markup.attributes.replace(ATTRIBUTE, function (whole, space, name) {
      return name === 'width' || name === 'height' ? '' : whole;
    });
    var box = values.viewBox === undefined ? pageBox : '';
    return { open: tag.slice(0, head) + inertAttributes(kept) + pageSize + box + lang + tail, close: '' };
  }
  var background = (values.style || '').match(/background(?:-color)?\s*:[^;]*/g);
  var style = background === null ? '' : ' style="' + background.join(';').replace(/"/g, "'") + '"';
  return {
    open: '<svg xmlns="' + SVG_NS + '"' + pageSize + pageBox + style + lang + '>' + inertTag(tag),
    close: '\x3C/svg>',
  };
}

// Returns the text of the standalone SVG file of page k (from 1) of the
// drawing ({text, groups, root, keepsPlaces}, as drawing.js reads it), whose
// size is {width, height} in CSS pixels; `language`, when given, is the
// language of a drawing that names none. Throws when the drawing has no root
// or its tags do not nest.
export function extractPage(drawing, k, size, language) {
  var text = drawing.text;
  var root = drawing.root;
  if (root === null) throw new Error('the drawing has no root element');
  var whole = groupsHeldWhole(drawing, k);
  var cut = usedElements(drawing, whole);
  var outer = pageRoot(root.start, size, language);
  var pieces = [XML_HEAD, root.prolog, outer.open];
  var from = root.at + root.start.length;
  drawing.groups.forEach(function (group, index) {
    pieces.push(inertText(text, from, group.start));
    from = group.end;
    var tag = inertTag(tagIn(drawing, k, group));
    if (whole[index]) {
      pieces.push(tag, inertText(text, group.tagEnd, group.end));
      return;
    }
    var content = usedContent(text, cut[index]);
    if (content !== '' || drawing.keepsPlaces) {
      pieces.push(tag, content, text.slice(group.closeStart, group.end));
      return;
    }
    // The blanks after a group left out would only leave blank lines.
    BLANKS.lastIndex = from;
    BLANKS.test(text);
    from = BLANKS.lastIndex;
  });
  var rootEnd = outer.close === '' ? text.length : elementEnd(text, root.at);
  pieces.push(inertText(text, from, rootEnd), outer.close, inertText(text, rootEnd, text.length));
  return pieces.join('');
}

// Returns the file name of page k taken out of the drawing named `source`
// (a path) as `extension`, with `suffix` before the extension.
export function pageFileName(source, k, extension, suffix) {
  var name = String(source || 'drawing').split(/[\\/]/).pop().replace(/\.svgz?$/i, '') || 'drawing';
  return name + '-page' + k + (suffix || '') + '.' + extension;
}
