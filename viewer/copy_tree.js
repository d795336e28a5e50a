// Copy k as nodes: built from the copies' base, the skeleton that every copy
// starts from, and the page groups that copy k shows, each parsed on its own.

import { SVG_NS } from './dom.js';
import { PAGE_ID, parseDrawing } from './markup.js';
import { visibilityIn } from './copy_text.js';
import { confinedStyle } from './css_text.js';
import { activeParts, removeActiveParts } from './inert.js';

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
// copies leave out where they are hidden (page1 among them when it may be)
// and the blank text after each, and without the content of metadata that
// nothing refers to; for each group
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
    var own = visibilityIn(1, group);
    return !drawing.keepsPlaces && drawing.removable[index] && (own === 'hidden' || group.id === 'page1');
  });
  var parents = places.map(function (place) { return place.parentNode; });
  // Each parent's children as they were, to find where a group goes back.
  var before = new Map();
  parents.forEach(function (parent, index) {
    if (left[index] && !before.has(parent)) before.set(parent, Array.prototype.slice.call(parent.childNodes));
  });
  places.forEach(function (place, index) {
    if (!left[index]) return;
    // The blank text after a group left out would be copied with every copy.
    var blank = place.nextSibling;
    if (blank !== null && blank.nodeType === Node.TEXT_NODE && blank.data.trim() === '') blank.remove();
    place.remove();
  });
  var nextKept = new Map();
  before.forEach(function (children, parent) {
    var now = new Map();
    Array.prototype.forEach.call(parent.childNodes, function (child, at) { now.set(child, at); });
    for (var at = children.length - 1, next = -1; at >= 0; at -= 1) {
      nextKept.set(children[at], next);
      if (now.has(children[at])) next = now.get(children[at]);
    }
  });
  var returns = places.map(function (place, index) {
    if (!left[index]) return null;
    return { parent: pathTo(root, parents[index]), before: nextKept.get(place) };
  });
  return { root: root, returns: returns };
}

// How many templates of the groups that copies leave out where hidden are
// kept, the last used: more than the pages of a few screens. The templates
// of the other groups, which every copy holds, are all kept.
var KEPT_TEMPLATES = 48;

// Style that may paint an element of the viewer's document: element() and
// -moz-element() (or an escape that may spell them).
var MAY_PAINT_ELEMENTS = /element|\\/i;

// Keeps the style under `root` inside the copy (css_text.js, confinedStyle):
// its style sheets and style attributes select and paint nothing of the
// viewer or of other copies, and :root names the copy's root, as it names
// the drawing's root when the drawing is shown alone.
export function confineCopyStyles(root) {
  Array.prototype.forEach.call(root.getElementsByTagNameNS('*', 'style'), function (style) {
    var text = style.textContent;
    var confined = confinedStyle(text);
    if (confined !== text) style.textContent = confined;
  });
  Array.prototype.forEach.call(root.querySelectorAll('[style]'), function (styled) {
    var text = styled.getAttribute('style');
    if (!MAY_PAINT_ELEMENTS.test(text)) return;
    var confined = confinedStyle(text);
    if (confined !== text) styled.setAttribute('style', confined);
  });
}

// Returns the copies of the drawing's pages, made from templates: the base,
// the skeleton that every copy starts from, and each page group, parsed once
// each in a document of the parser's, checked there (inert.js) and, when
// inert, taken into `home`, the viewer's document, once. A copy is a clone
// of templates, so making and dropping copies makes no document; creating
// nodes in the parser's documents is left to copies that would act.
//
// copyBuilder(drawing, home) -> {acts(k), inertCopy(k)}
//   acts(k): whether copy k holds a part that would act in `home`;
//   inertCopy(k): copy k as an element of `home`, without the parts that
//   would act. Both throw when a group does not parse; inertCopy gives null
//   when the skeleton's groups cannot be told apart.
export function copyBuilder(drawing, home) {
  var base;
  var templates = new Map();
  // How many templates of groups that copies leave out are kept.
  var removableKept = 0;
  var plan = null;

  // Returns {parsed, kept, acting}: `parsed` in the parser's document, `kept`
  // its clone in `home` when it is inert.
  function checked(parsed) {
    var acting = activeParts(parsed).length !== 0;
    if (!acting) confineCopyStyles(parsed);
    return { parsed: parsed, kept: acting ? null : home.importNode(parsed, true), acting: acting };
  }

  function baseTemplate() {
    if (base === undefined) {
      var made = drawing.root === null ? null : copyBase(drawing);
      base = made === null ? null : Object.assign(made, checked(made.root));
    }
    return base;
  }

  // Returns the template of the group at `index`.
  function template(index) {
    var found = templates.get(index);
    if (found !== undefined) {
      // The last used go last.
      templates.delete(index);
      templates.set(index, found);
      return found;
    }
    var group = drawing.groups[index];
    found = checked(parseGroup(drawing, group, drawing.text.slice(group.start, group.tagEnd)));
    templates.set(index, found);
    if (drawing.removable[index]) removableKept += 1;
    if (removableKept > KEPT_TEMPLATES) {
      for (var oldest of templates.keys()) {
        if (drawing.removable[oldest]) {
          templates.delete(oldest);
          removableKept -= 1;
          break;
        }
      }
    }
    return found;
  }

  // Returns {whole, byId, placeOf}, found once: the indexes of the groups
  // that every copy holds whole but for its own (ownGroups), the indexes of
  // the groups of each id, and for each group the index of its place among
  // the base's groups, or -1 when it is left out of the base. So a copy
  // costs what it holds, not what the drawing holds.
  function groupPlan() {
    if (plan !== null) return plan;
    var whole = [];
    var byId = new Map();
    var places = 0;
    var placeOf = baseTemplate().returns.map(function (back) { return back === null ? places++ : -1; });
    drawing.groups.forEach(function (group, index) {
      if (!drawing.removable[index] || group.visibility !== 'hidden') whole.push(index);
      if (!byId.has(group.id)) byId.set(group.id, []);
      byId.get(group.id).push(index);
    });
    plan = { whole: whole, byId: byId, placeOf: placeOf };
    return plan;
  }

  // Returns the indexes of the groups whose visibility copy k sets
  // (visibilityIn): page1's and page k's, from page 2 on.
  function ownGroups(k) {
    if (k < 2) return [];
    var byId = groupPlan().byId;
    return (byId.get('page1') || []).concat(byId.get('page' + k) || []);
  }

  // Returns the indexes of the groups that copy k holds whole, in order.
  function groupsIn(k) {
    var own = ownGroups(k);
    if (own.length === 0) return groupPlan().whole;
    var ownSet = new Set(own);
    var indexes = groupPlan().whole.filter(function (index) { return !ownSet.has(index); });
    own.forEach(function (index) {
      if (!drawing.removable[index] || visibilityIn(k, drawing.groups[index]) !== 'hidden') indexes.push(index);
    });
    return indexes.sort(function (a, b) { return a - b; });
  }

  function acts(k) {
    var made = baseTemplate();
    if (made === null) return false;
    return made.acting || groupsIn(k).some(function (index) { return template(index).acting; });
  }

  // Returns copy k built in the document of `root` (a clone of the base):
  // the groups put in their places, and page1 and page k shown or hidden.
  function build(k, root, groupOf) {
    var places = skeletonGroups(root);
    var placeOf = groupPlan().placeOf;
    var put = [];
    var whole = groupsIn(k);
    var held = new Set(whole);
    // Page1's and page k's places kept emptied for the style sheets take
    // the visibility that copy k gives them; the other groups' have theirs.
    ownGroups(k).forEach(function (index) {
      if (held.has(index) || placeOf[index] === -1) return;
      var place = places[placeOf[index]];
      var shown = visibilityIn(k, drawing.groups[index]);
      if (shown !== place.getAttribute('visibility')) place.setAttribute('visibility', shown);
    });
    whole.forEach(function (index) {
      var group = drawing.groups[index];
      var element = groupOf(index);
      if (k >= 2 && (group.id === 'page1' || group.id === 'page' + k)) element.setAttribute('visibility', visibilityIn(k, group));
      if (placeOf[index] !== -1) places[placeOf[index]].replaceWith(element);
      else put.push({ back: base.returns[index], element: element });
    });
    // Last first, so that the indexes of the places before stay right.
    put.reverse().forEach(function (item) {
      var parent = nodeAt(root, item.back.parent);
      parent.insertBefore(item.element, item.back.before === -1 ? null : parent.childNodes[item.back.before]);
    });
    return root;
  }

  function inertCopy(k) {
    var made = baseTemplate();
    if (made === null) return null;
    if (!acts(k)) {
      return build(k, made.kept.cloneNode(true), function (index) { return template(index).kept.cloneNode(true); });
    }
    // In the parser's document, where nothing runs, until the parts that
    // would act are gone.
    var parserDocument = made.parsed.ownerDocument;
    var copy = build(k, made.parsed.cloneNode(true), function (index) {
      var found = template(index);
      return parserDocument.importNode(found.kept || found.parsed, true);
    });
    removeActiveParts(activeParts(copy));
    confineCopyStyles(copy);
    return home.adoptNode(copy);
  }

  return { acts: acts, inertCopy: inertCopy };
}
