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
import { decodeEntities, eachMarkup, isBlank, localName, markupAt, readAttributes } from './markup.js';
import { attributeReferences, readMarkup, tagIn, visibilityIn } from './copy_text.js';
import { EVENT_HANDLER, isScriptUrl } from './inert.js';
import { exactPixels, readLength } from './sizes.js';
import { urlReferences } from './css_text.js';

var XML_HEAD = '<?xml version="1.0" encoding="UTF-8"?>';
var BLANKS = /\s*/y;

// Returns the attributes' text without those that `drop(attribute)` (one of
// readAttributes') names, each with the blanks before it.
function withoutAttributes(attributes, drop) {
  var pieces = [];
  var from = 0;
  readAttributes(attributes).forEach(function (attribute) {
    if (!drop(attribute)) return;
    var start = attribute.start;
    while (start > from && isBlank(attributes.charCodeAt(start - 1))) start -= 1;
    pieces.push(attributes.slice(from, start));
    from = attribute.end;
  });
  if (pieces.length === 0) return attributes;
  pieces.push(attributes.slice(from));
  return pieces.join('');
}

// Returns the attributes' text without event handlers and script URLs.
function inertAttributes(attributes) {
  return withoutAttributes(attributes, function (attribute) {
    return EVENT_HANDLER.test(localName(attribute.name)) || isScriptUrl(decodeEntities(attribute.value));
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

// Returns the elements inside the group, in document order, each {start,
// tagEnd, closeStart, end, parent, children, index, after, refers, ids}: the
// offsets of its tags, its parent (null for the group's children), its
// children, its index and that of the first element after it that is not
// inside it, the ids that its own attributes or, for a style sheet, its
// rules refer to, and its own ids.
function elementsOf(text, group) {
  var elements = [];
  var open = [];
  eachMarkup(text, group.tagEnd, group.closeStart, function (markup, at) {
    if (markup.kind === 'end') {
      var closed = open.pop();
      closed.closeStart = at;
      closed.end = markup.end;
      closed.after = elements.length;
      if (localName(markup.name) === 'style') closed.refers = closed.refers.concat(urlReferences(text.slice(closed.tagEnd, at)));
      return;
    }
    if (markup.kind === 'other') return;
    var parent = open.length === 0 ? null : open[open.length - 1];
    var refers = [];
    var ids = [];
    readAttributes(markup.attributes).forEach(function (attribute) {
      refers = refers.concat(attributeReferences(attribute));
      if (attribute.name === 'id') ids.push(decodeEntities(attribute.value));
    });
    var made = {
      start: at, tagEnd: markup.end, closeStart: markup.end, end: markup.end, parent: parent, children: [],
      index: elements.length, after: elements.length + 1, refers: refers, ids: ids,
    };
    if (parent !== null) parent.children.push(made);
    elements.push(made);
    if (markup.kind === 'start') open.push(made);
  });
  return elements;
}

// Returns, for each page group, whether the page's file holds it whole: when
// copy k shows it, or when what shows may depend on more of it than what is
// referred to: an animation anywhere, the drawing's style sheets (which may
// select by its content or set visibility), a visibility set inside the
// group, or another page group within it (the copies' heldWhole).
function groupsHeldWhole(drawing, k) {
  return drawing.groups.map(function (group, index) {
    return drawing.animates || drawing.heldWhole[index] || visibilityIn(k, group) !== 'hidden';
  });
}

// Returns, for each page group not held whole, the set of its elements that
// the page uses (an empty set when none): the style sheets, and what the rest
// of the file refers to, followed from one to the next.
function usedElements(drawing, whole) {
  var text = drawing.text;
  var groups = drawing.groups;
  var markup = readMarkup(text, groups);
  var trees = new Map();
  var used = groups.map(function () { return new Set(); });
  var seen = new Set();
  var waiting = [];
  function refer(id) {
    if (!seen.has(id)) {
      seen.add(id);
      waiting.push(id);
    }
  }
  function elementsIn(index) {
    if (!trees.has(index)) {
      var elements = elementsOf(text, groups[index]);
      var byId = new Map();
      var byStart = new Map();
      elements.forEach(function (element) {
        byStart.set(element.start, element);
        element.ids.forEach(function (id) { if (!byId.has(id)) byId.set(id, element); });
      });
      trees.set(index, { elements: elements, byId: byId, byStart: byStart, walked: new Set() });
    }
    return trees.get(index);
  }
  // Takes the element of a group not held whole into the file, and refers to
  // what it and the elements inside it refer to; each element is read once.
  function use(index, element) {
    var tree = trees.get(index);
    used[index].add(element);
    var elements = tree.elements;
    for (var at = element.index; at < elements.length && elements[at].start < element.end;) {
      var inside = elements[at];
      if (tree.walked.has(inside)) {
        at = inside.after;
        continue;
      }
      tree.walked.add(inside);
      inside.refers.forEach(refer);
      at += 1;
    }
  }
  // What the file holds whole refers first.
  markup.references.forEach(function (reference) {
    if (reference.from === -1 || whole[reference.from]) refer(reference.id);
  });
  markup.sheets.forEach(function (sheet) {
    if (sheet.group === -1 || whole[sheet.group]) return;
    var element = elementsIn(sheet.group).byStart.get(sheet.at);
    if (element !== undefined) use(sheet.group, element);
  });
  while (waiting.length !== 0) {
    var id = waiting.pop();
    var index = markup.groupOf.get(id);
    if (index === undefined || index === -1 || whole[index]) continue;
    var target = elementsIn(index).byId.get(id);
    if (target !== undefined && !used[index].has(target)) use(index, target);
  }
  return groups.map(function (group, index) {
    return whole[index] ? null : { elements: trees.has(index) ? trees.get(index).elements : [], used: used[index] };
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
  var length = readLength(value);
  if (length !== null && length.unit === '%') return length.number / 100 * page;
  var exact = exactPixels(value);
  return exact === null ? page : exact;
}

function numberText(value) {
  return String(Math.round(value * 1e6) / 1e6 + 0);
}

// Returns the root's attributes by name, their values read.
function attributesOf(markup) {
  var values = {};
  readAttributes(markup.attributes).forEach(function (attribute) {
    values[attribute.name] = decodeEntities(attribute.value);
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
  var named = values['xml:lang'] !== undefined || values.lang !== undefined;
  var lang = language && !named ? ' xml:lang="' + language.replace(/[^\w\-]/g, '') + '"' : '';
  var head = 1 + markup.name.length;
  var tail = tag.slice(head + markup.attributes.length);
  var fits = Math.abs(rootLength(values.width, size.width) - size.width) < 1e-6 &&
    Math.abs(rootLength(values.height, size.height) - size.height) < 1e-6;
  if (fits) {
    var kept = withoutAttributes(markup.attributes, function (attribute) {
      return attribute.name === 'width' || attribute.name === 'height';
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
