// The text of copy k: the drawing with page1 hidden and page k shown, as the
// classic document's script shows page k, and with the page groups hidden in
// it emptied (or left out when no style sheet could tell), unless something
// else in the drawing refers into them or could show them.

import { PAGE_ID, XML_DECLARATION, groupAt } from './markup.js';

export var ID_ATTRIBUTE = /\sid\s*=\s*(["'])([^"']*)\1/g;
export var REFERENCE = /href\s*=\s*(["'])#([^"']*)\1|url\(\s*["']?#([^"')\s]+)/g;
// A drawing that may run a script or an animation may need every page group
// whole in each copy. (Whether a copy may run anything at all is decided on
// its parsed nodes: inert.js.)
var MAY_RUN_SCRIPT = /<(?:[A-Za-z_][\w.\-]*:)?script[\s\/>]|\son[a-z]+\s*=/i;
export var STYLE_ELEMENT = /<(?:[A-Za-z_][\w.\-]*:)?(?:style|link)[\s\/>]/g;
export var STYLE_SHEET = /<(?:[A-Za-z_][\w.\-]*:)?(?:style|link)[\s\/>]|<\?xml-stylesheet\s/;
export var CONTENT_SELECTOR = /:(?:has|empty)\b/;
var VISIBILITY = /visibility/g;
export var CSS_VISIBILITY = /visibility\s*:/;
var VISIBILITY_ATTRIBUTE = /(\svisibility\s*=\s*)(["'])[^"']*\2/;

// Returns, for each page group, whether copies may empty it where it is
// hidden: not when the drawing runs scripts or animations, nor when something
// outside the group refers to an id inside it, nor when the group holds a
// style sheet, another page group or a visibility of its own making, nor when
// a style sheet outside sets visibility or selects by content.
export function removableGroups(text, groups) {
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
export function withVisibility(tag, value) {
  if (VISIBILITY_ATTRIBUTE.test(tag)) {
    return tag.replace(VISIBILITY_ATTRIBUTE, function (whole, name, quote) {
      return name + quote + value + quote;
    });
  }
  var end = tag.endsWith('/>') ? tag.length - 2 : tag.length - 1;
  return tag.slice(0, end) + ' visibility="' + value + '"' + tag.slice(end);
}

// Returns the visibility attribute that copy k gives the page group, or null.
export function visibilityIn(k, group) {
  if (k >= 2 && group.id === 'page' + k) return 'visible';
  if (k >= 2 && group.id === 'page1') return 'hidden';
  return group.visibility;
}

// Returns the start tag of the group as copy k has it.
export function tagIn(drawing, k, group) {
  var tag = drawing.text.slice(group.start, group.tagEnd);
  if (k < 2 || (group.id !== 'page1' && group.id !== 'page' + k)) return tag;
  return withVisibility(tag, visibilityIn(k, group));
}

// Returns the text of copy k: without its XML declaration (the copy is
// parsed from text whatever the source's encoding was), with page1 hidden and
// page k shown (k >= 2), and with the page groups hidden in it emptied, or
// left out when no style sheet could select by position.
export function copyText(drawing, k) {
  var text = drawing.text;
  var pieces = [];
  var from = 0;
  drawing.groups.forEach(function (group, index) {
    pieces.push(text.slice(from, group.start));
    from = group.end;
    var shown = visibilityIn(k, group);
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
