// The drawing: its bytes decoded to text, its page groups found in the text,
// and the text of the copy that shows page k.
//
// A large drawing takes seconds to parse whole, so it is never parsed as one
// document. The text is read once for its tags; the page groups (the
// outermost elements whose id is page<number>) are found in it, and the rest,
// with each group emptied, is parsed as SVG: that finds the errors outside the
// pages and gives the outline's titles. Copy k is the text with page1 hidden
// and page k shown; the page groups hidden in it are emptied (or left out
// when no style sheet could tell), unless something else in the drawing
// refers into them or could show them.

var SVG_NS = 'http://www.w3.org/2000/svg';
var PAGE_ID = /^page[0-9]+$/;
var HAS_SCHEME = /^[A-Za-z][A-Za-z0-9+.\-]*:/;
var XML_DECLARATION = /^\s*<\?xml\s[\s\S]*?\?>/;
var START_TAG = /<([^\s\/>!?]+)((?:[^>"']|"[^"]*"|'[^']*')*?)(\/?)>/y;
var END_TAG = /<\/([^\s>]+)\s*>/y;
var DECLARATION = /<!(?:[^>"'\[]|"[^"]*"|'[^']*'|\[(?:[^\]"']|"[^"]*"|'[^']*')*\])*>/y;
var PAGE_ID_ATTRIBUTE = /\sid\s*=\s*(["'])(page[0-9]+)\1/;
var ID_ATTRIBUTE = /\sid\s*=\s*(["'])([^"']*)\1/g;
var REFERENCE = /href\s*=\s*(["'])#([^"']*)\1|url\(\s*["']?#([^"')\s]+)/g;
var LINK_VALUE = /(\s(?:xlink:)?href|\ssrc)(\s*=\s*)(["'])([^"']*)\3/g;
// A drawing that may run a script or an animation may need every page group
// whole in each copy. (Whether a copy may run anything at all is decided on
// its parsed nodes: inert.js.)
var MAY_RUN_SCRIPT = /<(?:[A-Za-z_][\w.\-]*:)?script[\s\/>]|\son[a-z]+\s*=/i;
var STYLE_ELEMENT = /<(?:[A-Za-z_][\w.\-]*:)?(?:style|link)[\s\/>]/g;
var STYLE_SHEET = /<(?:[A-Za-z_][\w.\-]*:)?(?:style|link)[\s\/>]|<\?xml-stylesheet\s/;
var CONTENT_SELECTOR = /:(?:has|empty)\b/;
var ROOT_SELECTOR = /:root\b/g;
var VISIBILITY = /visibility/g;
var CSS_VISIBILITY = /visibility\s*:/;
var VISIBILITY_ATTRIBUTE = /(\svisibility\s*=\s*)(["'])[^"']*\2/;
var LENGTH = /^\s*([0-9]*\.?[0-9]+(?:e[+-]?[0-9]+)?)\s*(px|pt|pc|in|cm|mm)?\s*$/i;
var UNIT_PIXELS = { px: 1, pt: 4 / 3, pc: 16, in: 96, cm: 96 / 2.54, mm: 96 / 25.4 };

// The languages that a legacy encoding implies; a browser picks its fonts by
// them when the drawing says no language of its own.
var ENCODING_LANGUAGES = {
  'shift_jis': 'ja', 'euc-jp': 'ja', 'iso-2022-jp': 'ja',
  'gbk': 'zh-CN', 'gb18030': 'zh-CN', 'big5': 'zh-TW', 'euc-kr': 'ko',
};

// Returns the bytes of the base64 text (ASCII white space is skipped).
function decodeBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  var binary = atob(text.replace(/\s+/g, ''));
  var bytes = new Uint8Array(binary.length);
  for (var i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Returns the encoding named by the XML declaration at the start of the
// bytes when TextDecoder knows it, else null.
function declaredEncoding(bytes) {
  var head = String.fromCharCode.apply(null, bytes.subarray(0, 512));
  var match = /^\s*<\?xml\s[^>]*?encoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._\-]*)\1/.exec(head);
  if (!match) return null;
  try {
    return new TextDecoder(match[2]).encoding;
  } catch (unknown) {
    return null;
  }
}

// Returns {text, encoding}: the bytes decoded by their byte-order mark, else
// by their XML declaration, else as UTF-8 when they are valid UTF-8, else as
// Shift_JIS.
function decodeText(bytes) {
  var encoding;
  if (bytes[0] === 0xFF && bytes[1] === 0xFE) encoding = 'utf-16le';
  else if (bytes[0] === 0xFE && bytes[1] === 0xFF) encoding = 'utf-16be';
  else if (bytes[0] === 0xEF && bytes[1] === 0xBB && bytes[2] === 0xBF) encoding = 'utf-8';
  else encoding = declaredEncoding(bytes);
  if (encoding === null) {
    try {
      return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), encoding: 'utf-8' };
    } catch (notUtf8) {
      encoding = 'shift_jis';
    }
  }
  return { text: new TextDecoder(encoding).decode(bytes), encoding: encoding };
}

// Returns the language that the encoding implies, or null for Unicode.
function encodingLanguage(encoding) {
  return Object.prototype.hasOwnProperty.call(ENCODING_LANGUAGES, encoding) ?
    ENCODING_LANGUAGES[encoding] : null;
}

// Returns the text with relative href, xlink:href and src values made
// absolute against `base`, the source's own location.
function resolveReferences(text, base) {
  return text.replace(LINK_VALUE, function (whole, name, equals, quote, value) {
    if (!value || value.charAt(0) === '#' || HAS_SCHEME.test(value)) return whole;
    try {
      return name + equals + quote + new URL(value, base).href + quote;
    } catch (badUrl) {
      return whole;
    }
  });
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
  DECLARATION.lastIndex = at;
  if (!DECLARATION.test(text)) throw new Error('a declaration that does not end: ' + text.substr(at, 20));
  return DECLARATION.lastIndex;
}

// Reads the tags of the whole text and returns the outermost page groups,
// each as {id, start, tagEnd, closeStart, end}: offsets of its start tag,
// the end of the start tag, the start and the end of its end tag. Throws
// when the tags do not nest.
function findPageGroups(text) {
  var groups = [];
  var open = [];
  var group = null;
  for (var at = text.indexOf('<'); at !== -1; at = text.indexOf('<', at)) {
    var next = text.charCodeAt(at + 1);
    if (next === 33 || next === 63) {  // "!" or "?"
      at = skipMarkup(text, at);
      continue;
    }
    if (next === 47) {  // "/"
      END_TAG.lastIndex = at;
      var end = END_TAG.exec(text);
      if (end === null || open.pop() !== end[1]) {
        throw new Error('an end tag that closes no open element: ' + text.substr(at, 40));
      }
      if (group !== null && open.length === group.depth) {
        group.closeStart = at;
        group.end = END_TAG.lastIndex;
        groups.push(group);
        group = null;
      }
      at = END_TAG.lastIndex;
      continue;
    }
    START_TAG.lastIndex = at;
    var tag = START_TAG.exec(text);
    if (tag === null) throw new Error('a tag that does not end: ' + text.substr(at, 40));
    var selfClosing = tag[3] === '/';
    var id = group === null && tag[2].indexOf('page') !== -1 ? PAGE_ID_ATTRIBUTE.exec(tag[2]) : null;
    if (id !== null) {
      group = { id: id[2], start: at, tagEnd: START_TAG.lastIndex, depth: open.length };
      if (selfClosing) {
        group.closeStart = group.end = group.tagEnd;
        groups.push(group);
        group = null;
      }
    }
    if (!selfClosing) open.push(tag[1]);
    at = START_TAG.lastIndex;
  }
  if (open.length !== 0) throw new Error('the element "' + open.pop() + '" is never closed');
  return groups;
}

// Returns the drawing's text with the content of every page group left out.
function withEmptyPages(text, groups) {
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
function parseDrawing(text) {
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
function groupAt(groups, position) {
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

// Returns, for each page group, whether copies may empty it where it is
// hidden: not when the drawing runs scripts or animations, nor when something
// outside the group refers to an id inside it, nor when the group holds a
// style sheet, another page group or a visibility of its own making, nor when
// a style sheet outside sets visibility or selects by content.
function removableGroups(text, groups) {
  var none = groups.map(function () { return false; });
  if (MAY_RUN_SCRIPT.test(text) || /<(?:[A-Za-z_][\w.\-]*:)?(?:animate|set)[\s\/>A-Z]/.test(text)) return none;
  var removable = groups.map(function () { return true; });
  var groupOfId = new Map();
  var match;
  ID_ATTRIBUTE.lastIndex = 0;
  while ((match = ID_ATTRIBUTE.exec(text)) !== null) {
    var holder = groupAt(groups, match.index);
    if (!groupOfId.has(match[2])) groupOfId.set(match[2], holder);
    if (holder !== -1 && match[2] !== groups[holder].id && PAGE_ID.test(match[2])) removable[holder] = false;
  }
  REFERENCE.lastIndex = 0;
  while ((match = REFERENCE.exec(text)) !== null) {
    var target = groupOfId.get(match[2] !== undefined ? match[2] : match[3]);
    if (target !== undefined && target !== -1 && target !== groupAt(groups, match.index)) {
      removable[target] = false;
    }
  }
  STYLE_ELEMENT.lastIndex = 0;
  while ((match = STYLE_ELEMENT.exec(text)) !== null) {
    var inside = groupAt(groups, match.index);
    if (inside !== -1) removable[inside] = false;
  }
  if (STYLE_SHEET.test(text) && CONTENT_SELECTOR.test(text)) return none;
  VISIBILITY.lastIndex = 0;
  while ((match = VISIBILITY.exec(text)) !== null) {
    var owner = groupAt(groups, match.index);
    var css = CSS_VISIBILITY.test(text.substr(match.index, 40));
    if (owner === -1 && css) return none;
    if (owner !== -1 && (css || match.index >= groups[owner].tagEnd)) removable[owner] = false;
  }
  return removable;
}

// Returns the start tag with its visibility attribute set to `value`.
function withVisibility(tag, value) {
  if (VISIBILITY_ATTRIBUTE.test(tag)) {
    return tag.replace(VISIBILITY_ATTRIBUTE, function (whole, name, quote) {
      return name + quote + value + quote;
    });
  }
  var end = tag.endsWith('/>') ? tag.length - 2 : tag.length - 1;
  return tag.slice(0, end) + ' visibility="' + value + '"' + tag.slice(end);
}

// Returns the visibility attribute that copy k gives the page group, or null.
function visibilityIn(k, group, text) {
  if (k >= 2 && group.id === 'page' + k) return 'visible';
  if (k >= 2 && group.id === 'page1') return 'hidden';
  if (group.own === undefined) {
    var own = VISIBILITY_ATTRIBUTE.exec(text.slice(group.start, group.tagEnd));
    group.own = own === null ? null : own[0].replace(/^[^"']*["']/, '').slice(0, -1);
  }
  return group.own;
}

// Returns what precedes and opens the root element: {prolog, start, name},
// the text before its start tag without the XML declaration, the start tag
// and the element's name; null when there is no root that holds anything.
function rootOf(text) {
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
    };
  }
  return null;
}

// Returns the drawing made from the decoded text: its page groups, which of
// them copies may empty, whether emptied groups must stay in place for the
// drawing's style sheets, its root's start, and the skeleton: the drawing
// parsed with every page group emptied. Throws when the tags do not nest or
// the skeleton does not parse.
function readDrawing(text) {
  var groups = findPageGroups(text);
  return {
    text: text,
    groups: groups,
    removable: removableGroups(text, groups),
    keepsPlaces: STYLE_SHEET.test(text),
    namesRoot: ROOT_SELECTOR.test(text),
    paintsBackground: /background/i.test(text),
    root: rootOf(text),
    skeleton: parseDrawing(withEmptyPages(text, groups)),
  };
}

// Returns the start tag of the group as copy k has it.
function tagIn(drawing, k, group) {
  var tag = drawing.text.slice(group.start, group.tagEnd);
  if (k < 2 || (group.id !== 'page1' && group.id !== 'page' + k)) return tag;
  return withVisibility(tag, visibilityIn(k, group, drawing.text));
}

// Returns the text of copy k: without its XML declaration (the copy is
// parsed from text whatever the source's encoding was), with page1 hidden and
// page k shown (k >= 2), and with the page groups hidden in it emptied, or
// left out when no style sheet could select by position.
function copyText(drawing, k) {
  var text = drawing.text;
  var pieces = [];
  var from = 0;
  drawing.groups.forEach(function (group, index) {
    pieces.push(text.slice(from, group.start));
    from = group.end;
    var shown = visibilityIn(k, group, text);
    var tag = tagIn(drawing, k, group);
    if (drawing.removable[index] && shown === 'hidden') {
      if (drawing.keepsPlaces) pieces.push(tag, text.slice(group.closeStart, group.end));
      return;
    }
    pieces.push(tag, text.slice(group.tagEnd, group.end));
  });
  pieces.push(text.slice(from));
  return pieces.join('').replace(XML_DECLARATION, '');
}

// Returns the page group parsed on its own, with `tag` as its start tag,
// inside the drawing's prolog and root; throws when it does not parse.
// (WebKit draws a group parsed as a fragment in the skeleton's root wrongly
// once the copy holds a style sheet, so each group gets a document.)
function parseGroup(drawing, group, tag) {
  var root = drawing.root;
  var text = root.prolog + root.start + tag + drawing.text.slice(group.tagEnd, group.end) +
    '\x3C/' + root.name + '>';
  return parseDrawing(text).documentElement.firstElementChild;
}

// Returns the outermost page groups of the skeleton `root`, in order.
function skeletonGroups(root) {
  return Array.prototype.filter.call(root.querySelectorAll('[id^="page"]'), function (place) {
    return PAGE_ID.test(place.getAttribute('id'));
  });
}

// Returns the path of child indexes from `root` down to `node`.
function pathTo(root, node) {
  var path = [];
  for (; node !== root; node = node.parentNode) {
    path.unshift(Array.prototype.indexOf.call(node.parentNode.childNodes, node));
  }
  return path;
}

function nodeAt(root, path) {
  return path.reduce(function (node, index) { return node.childNodes[index]; }, root);
}

// Returns what every copy starts from: the skeleton without the groups that
// copies leave out where they are hidden (page1 among them when it may be),
// and without the content of metadata that nothing refers to; for each group
// left out, where it goes back (the path of its parent and the index of the
// child it goes before). Null when the skeleton's groups cannot be told apart.
function copyBase(drawing) {
  var root = drawing.skeleton.documentElement.cloneNode(true);
  var places = skeletonGroups(root);
  if (places.length !== drawing.groups.length) return null;
  Array.prototype.forEach.call(root.getElementsByTagNameNS(SVG_NS, 'metadata'), function (metadata) {
    if (metadata.querySelector('[id]') === null && skeletonGroups(metadata).length === 0) metadata.replaceChildren();
  });
  var left = drawing.groups.map(function (group, index) {
    var own = visibilityIn(1, group, drawing.text);
    return !drawing.keepsPlaces && drawing.removable[index] && (own === 'hidden' || group.id === 'page1');
  });
  var parents = places.map(function (place) { return place.parentNode; });
  var after = places.map(function (place) { return place.nextSibling; });
  places.forEach(function (place, index) { if (left[index]) place.remove(); });
  var returns = places.map(function (place, index) {
    if (!left[index]) return null;
    var next = after[index];
    while (next !== null && next.parentNode === null) next = next.nextSibling;
    return {
      parent: pathTo(root, parents[index]),
      before: next === null ? -1 : Array.prototype.indexOf.call(parents[index].childNodes, next),
    };
  });
  return { root: root, returns: returns };
}

// Returns copy k made from the copies' base and the page groups it shows,
// each parsed on its own, as an element of the skeleton's document (where
// nothing of it runs); null when the skeleton's groups cannot be told apart.
// Throws when a group does not parse.
function copyElement(drawing, k) {
  if (drawing.root === null) return null;
  if (drawing.base === undefined) drawing.base = copyBase(drawing);
  if (drawing.base === null) return null;
  var copy = drawing.base.root.cloneNode(true);
  var places = skeletonGroups(copy);
  var kept = 0;
  var put = [];
  drawing.groups.forEach(function (group, index) {
    var back = drawing.base.returns[index];
    var place = back === null ? places[kept++] : null;
    var shown = visibilityIn(k, group, drawing.text);
    if (drawing.removable[index] && shown === 'hidden') {
      // Left out of the base, or kept there emptied for the style sheets.
      if (place !== null && shown !== place.getAttribute('visibility')) place.setAttribute('visibility', shown);
      return;
    }
    var element = copy.ownerDocument.adoptNode(parseGroup(drawing, group, tagIn(drawing, k, group)));
    if (place !== null) place.replaceWith(element);
    else put.push({ back: back, element: element });
  });
  // Last first, so that the indexes of the places before stay right.
  put.reverse().forEach(function (item) {
    var parent = nodeAt(copy, item.back.parent);
    parent.insertBefore(item.element, item.back.before === -1 ? null : parent.childNodes[item.back.before]);
  });
  return copy;
}

// Returns the number of CSS pixels that a width or height attribute gives,
// or null when it is missing, relative or not a number.
function pixels(value) {
  var match = value === null ? null : LENGTH.exec(value);
  if (match === null) return null;
  return Math.round(Number(match[1]) * UNIT_PIXELS[(match[2] || 'px').toLowerCase()]);
}

// Returns {width, height} of a drawing shown whole: the root's own size,
// else its viewBox's, else the size a browser gives an SVG image of no size.
function wholeSize(root) {
  var width = pixels(root.getAttribute('width'));
  var height = pixels(root.getAttribute('height'));
  var box = (root.getAttribute('viewBox') || '').trim().split(/[\s,]+/).map(Number);
  var hasBox = box.length === 4 && box[2] > 0 && box[3] > 0;
  if (width === null) width = hasBox ? Math.round(box[2]) : 300;
  if (height === null) height = hasBox ? Math.round(box[3]) : 150;
  return { width: width, height: height };
}

if (typeof module === 'object') {
  module.exports = {
    decodeText: decodeText, encodingLanguage: encodingLanguage, resolveReferences: resolveReferences,
    findPageGroups: findPageGroups, withEmptyPages: withEmptyPages, removableGroups: removableGroups,
    withVisibility: withVisibility, readDrawing: readDrawing, copyText: copyText, pixels: pixels,
  };
}
