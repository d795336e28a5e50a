// How copies treat the page groups hidden in them (copyPlan), read from the
// drawing's tags and its style sheets' rules, and the text of copy k: the
// drawing with page1 hidden and page k shown, as the classic document's
// script shows page k, and with the page groups hidden in it emptied (or
// left out when no style rule could tell), unless something else in the
// drawing refers into them or could show them.

import { PAGE_ID, decodeEntities, eachMarkup, localName, markupAt, readAttributes } from './markup.js';
import { styleFacts, urlReferences } from './css_text.js';

// How much of the drawing a copy may hold beyond its own page and the part
// outside the page groups, in characters of the drawing's text: the hidden
// groups it holds whole for the style sheets' sake and the empty groups it
// keeps in their places. Past it a copy holds neither and may look otherwise
// than the drawing shows the page.
export var COPY_BUDGET = 500000;

var ANIMATIONS = new Set(['animate', 'animateColor', 'animateMotion', 'animateTransform', 'set']);
// More distinct :has() subjects than this are taken to match anything.
var MOST_SUBJECTS = 256;

// Returns the text of the style element whose content is text[from, to): its
// character data with references resolved and its CDATA sections, without
// comments.
function styleContent(text, from, to) {
  var pieces = [];
  var copied = from;
  eachMarkup(text, from, to, function (markup, at) {
    pieces.push(decodeEntities(text.slice(copied, at)));
    if (text.startsWith('<![CDATA[', at)) pieces.push(text.slice(at + 9, markup.end - 3));
    copied = markup.end;
  });
  pieces.push(decodeEntities(text.slice(copied, to)));
  return pieces.join('');
}

// Returns the ids that the attribute ({name, value} as readAttributes gives
// it) refers to: "#id" in a link, url(#id) in any value.
export function attributeReferences(attribute) {
  var name = localName(attribute.name);
  var value = decodeEntities(attribute.value);
  var ids = /url\(/i.test(value) || value.indexOf('\\') !== -1 ? urlReferences(value) : [];
  if ((name === 'href' || name === 'src') && value.charAt(0) === '#') ids.push(value.slice(1));
  return ids;
}

// Returns what the drawing's markup says about its page groups, read in one
// pass over its tags (comments and CDATA are never tags): {runs, animates,
// external, sheets, groupOf, references, holdsSheet, showsParts}: whether it
// runs a script (a script element or an event handler), animates, links an
// external style sheet; its style sheets, each {text, group, at} (the
// group that holds it, -1 for none, and where its start tag is); the group
// of each id's first element (-1 outside the groups); the references, each
// {id, from} (the group it is made in, -1 outside); and, for each group,
// whether it holds a style sheet, and whether it holds a visibility of its
// own making or another page group, which may show while it is hidden.
export function readMarkup(text, groups) {
  var found = {
    runs: false, animates: false, external: false, sheets: [], groupOf: new Map(), references: [],
    holdsSheet: groups.map(function () { return false; }), showsParts: groups.map(function () { return false; }),
  };
  var group = -1;
  var next = 0;
  var style = null;
  function refer(ids) {
    ids.forEach(function (id) { found.references.push({ id: id, from: group }); });
  }
  eachMarkup(text, 0, text.length, function (markup, at) {
    if (group !== -1 && at >= groups[group].end) group = -1;
    if (next < groups.length && at >= groups[next].start) group = next++;
    var name = localName(markup.name);
    if (markup.kind === 'other') {
      if (text.startsWith('<?xml-stylesheet', at)) found.external = true;
      return;
    }
    if (markup.kind === 'end') {
      if (name === 'style' && style !== null) {
        style.text = styleContent(text, style.from, at);
        found.sheets.push(style);
        refer(urlReferences(style.text));
        style = null;
      }
      return;
    }
    var inside = group !== -1 && at >= groups[group].tagEnd;
    if (name === 'script') found.runs = true;
    if (ANIMATIONS.has(name)) found.animates = true;
    if (name === 'link') found.external = true;
    if (name === 'style' || name === 'link') {
      if (inside) found.holdsSheet[group] = true;
      if (name === 'style' && markup.kind === 'start') style = { text: '', group: group, at: at, from: markup.end };
    }
    if (markup.attributes.length === 0) return;
    readAttributes(markup.attributes).forEach(function (attribute) {
      var attributeName = localName(attribute.name);
      if (/^on/i.test(attributeName)) found.runs = true;
      if (attributeName === 'id') {
        var id = decodeEntities(attribute.value);
        if (!found.groupOf.has(id)) found.groupOf.set(id, group);
        if (inside && PAGE_ID.test(id)) found.showsParts[group] = true;
      }
      if (inside && (attributeName === 'visibility' || (attributeName === 'style' && /visibility/i.test(attribute.value)))) {
        found.showsParts[group] = true;
      }
      refer(attributeReferences(attribute));
    });
  });
  return found;
}

// Returns, for each group, the names of the elements inside it: {types,
// ids, classes}, each a Set.
function groupContents(text, groups, wanted) {
  return groups.map(function (group, index) {
    if (!wanted[index]) return null;
    var names = { types: new Set(), ids: new Set(), classes: new Set() };
    eachMarkup(text, group.tagEnd, group.closeStart, function (markup) {
      if (markup.kind !== 'start' && markup.kind !== 'empty') return;
      names.types.add(localName(markup.name));
      readAttributes(markup.attributes).forEach(function (attribute) {
        if (attribute.name === 'id') names.ids.add(decodeEntities(attribute.value));
        if (attribute.name === 'class') {
          decodeEntities(attribute.value).split(/[ \t\n\r]+/).forEach(function (name) { names.classes.add(name); });
        }
      });
    });
    return names;
  });
}

// Whether an element named as `names` says ({types, ids, classes}) may be
// the subject `subject` ({type, ids, classes}).
function mayBe(subject, names) {
  return (subject.type === null || names.types.has(subject.type)) &&
    subject.ids.every(function (id) { return names.ids.has(id); }) &&
    subject.classes.every(function (name) { return names.classes.has(name); });
}

// Returns the group's own element as names: its type, id and classes.
function groupNames(text, group) {
  var markup = markupAt(text, group.start);
  var classes = readAttributes(markup.attributes).filter(function (attribute) { return attribute.name === 'class'; });
  return {
    types: new Set([localName(markup.name)]),
    ids: new Set([group.id]),
    classes: new Set(classes.length === 0 ? [] : decodeEntities(classes[0].value).split(/[ \t\n\r]+/)),
  };
}

// Returns the subjects without repeats; null (any element) when there are
// too many to weigh.
function distinctSubjects(subjects) {
  var seen = new Map();
  subjects.forEach(function (subject) { seen.set(JSON.stringify(subject), subject); });
  return seen.size > MOST_SUBJECTS ? null : Array.from(seen.values());
}

function allOf(sheets, name) {
  return [].concat.apply([], sheets.map(function (sheet) { return sheet.facts[name]; }));
}

// Returns, for each group of `candidates`, whether the drawing's style
// sheets may style anything otherwise when the group, hidden, is emptied: a
// sheet sets visibility or imports another, a :has() subject may be inside
// the group, or the group itself, emptied, may become a compound that holds
// :empty.
function heldForStyle(text, groups, candidates, sheets) {
  if (sheets.some(function (sheet) { return sheet.facts.visibility || sheet.facts.imports; })) return candidates.slice();
  var has = distinctSubjects(allOf(sheets, 'contentSubjects'));
  var empty = distinctSubjects(allOf(sheets, 'emptySubjects'));
  if (has === null || empty === null) return candidates.slice();
  var contents = has.length === 0 ? null : groupContents(text, groups, candidates);
  return groups.map(function (group, index) {
    if (!candidates[index] || group.closeStart === group.tagEnd) return false;
    var inside = contents === null ? null : contents[index];
    if (inside !== null && inside.types.size !== 0 && has.some(function (subject) { return mayBe(subject, inside); })) {
      return true;
    }
    if (empty.length === 0) return false;
    var own = groupNames(text, group);
    return empty.some(function (subject) { return mayBe(subject, own); });
  });
}

// Returns how copies treat the page groups hidden in them: {removable,
// keepsPlaces, styleMayDiffer, animates, heldWhole}. removable: for each
// group, whether copies may empty it where it is hidden: not when the
// drawing runs scripts or animations, nor when something outside the group
// refers to an id inside it, nor when the group holds a style sheet, another
// page group or a visibility of its own making, nor when the drawing's style
// sheets may style anything otherwise without its content. keepsPlaces:
// whether emptied groups stay in their places, for the style sheets that
// select by position or content (or whose rules cannot be read). Past
// COPY_BUDGET, the groups held for the style sheets are emptied, and past
// it again the places are left out: styleMayDiffer says so. animates and
// heldWhole (for each group, held for its own visibility, a page group
// inside or the style sheets) tell a page's file what it keeps whole.
export function copyPlan(text, groups) {
  var markup = readMarkup(text, groups);
  var sheets = markup.sheets.map(function (sheet) { return { group: sheet.group, facts: styleFacts(sheet.text) }; });
  var referred = groups.map(function () { return false; });
  markup.references.forEach(function (reference) {
    var target = markup.groupOf.get(reference.id);
    if (target !== undefined && target !== -1 && target !== reference.from) referred[target] = true;
  });
  var keepsPlaces = markup.external || sheets.some(function (sheet) {
    var facts = sheet.facts;
    return facts.position || facts.imports || facts.contentSubjects.length !== 0 || facts.emptySubjects.length !== 0;
  });
  var candidates = groups.map(function (group, index) {
    return !markup.holdsSheet[index] && !markup.showsParts[index] && !referred[index];
  });
  var styled = heldForStyle(text, groups, candidates, sheets);
  var places = 0;
  var contents = 0;
  groups.forEach(function (group, index) {
    if (candidates[index] && keepsPlaces) places += group.tagEnd - group.start + group.end - group.closeStart;
    if (styled[index]) contents += group.closeStart - group.tagEnd;
  });
  var styleMayDiffer = places + contents > COPY_BUDGET;
  if (styleMayDiffer) {
    styled = styled.map(function () { return false; });
    if (places > COPY_BUDGET) keepsPlaces = false;
  }
  var everything = markup.runs || markup.animates;
  return {
    removable: candidates.map(function (candidate, index) { return !everything && candidate && !styled[index]; }),
    keepsPlaces: keepsPlaces,
    styleMayDiffer: styleMayDiffer,
    animates: markup.animates,
    heldWhole: markup.showsParts.map(function (shows, index) { return shows || styled[index]; }),
  };
}

// Returns, for each page group, whether copies may empty it where it is
// hidden (copyPlan's removable).
export function removableGroups(text, groups) {
  return copyPlan(text, groups).removable;
}

// Returns the start tag with its visibility attribute set to `value`.
export function withVisibility(tag, value) {
  var markup = markupAt(tag, 0);
  var head = 1 + markup.name.length;
  var set = readAttributes(markup.attributes).filter(function (attribute) { return attribute.name === 'visibility'; })[0];
  if (set !== undefined) {
    var quote = markup.attributes.charAt(set.end - 1);
    var valueStart = set.end - 1 - set.value.length;
    return tag.slice(0, head + valueStart) + value + tag.slice(head + set.end - 1);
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

// Returns the drawing's prolog, text[0, end), without its processing
// instructions (its XML declaration among them).
function prologWithoutInstructions(text, end) {
  var pieces = [];
  var from = 0;
  eachMarkup(text, 0, end, function (markup, at) {
    if (!text.startsWith('<?', at)) return;
    pieces.push(text.slice(from, at));
    from = markup.end;
  });
  pieces.push(text.slice(from, end));
  return pieces.join('');
}

// Returns the text of copy k: without the processing instructions of its
// prolog (its XML declaration, since the copy is parsed from text whatever
// the source's encoding was, and the style sheets by instruction, which no
// copy applies: one drawn inline has no prolog), with page1 hidden and page
// k shown (k >= 2), and with the page groups hidden in it emptied, or left
// out when no style rule could select by position.
export function copyText(drawing, k) {
  var text = drawing.text;
  var from = drawing.root === null ? 0 : drawing.root.at;
  var pieces = [prologWithoutInstructions(text, from)];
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
  return pieces.join('');
}
