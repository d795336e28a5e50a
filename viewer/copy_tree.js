// Copy k as nodes: built from the copies' base, the skeleton that every copy
// starts from, and the page groups that copy k shows, each parsed on its own.
// A copy is built in the parser's documents, where nothing of it runs.

import { SVG_NS } from './dom.js';
import { PAGE_ID, parseDrawing } from './markup.js';
import { tagIn, visibilityIn } from './copy_text.js';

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
    var own = visibilityIn(1, group);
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

// Returns a function that gives copy k made from the copies' base and the
// page groups it shows, each parsed on its own, as an element of the
// skeleton's document (where nothing of it runs); it gives null when the
// skeleton's groups cannot be told apart, and throws when a group does not
// parse. The base is made once, by the first copy.
export function copyBuilder(drawing) {
  var base;
  return function copyElement(k) {
    if (drawing.root === null) return null;
    if (base === undefined) base = copyBase(drawing);
    if (base === null) return null;
    var copy = base.root.cloneNode(true);
    var places = skeletonGroups(copy);
    var kept = 0;
    var put = [];
    drawing.groups.forEach(function (group, index) {
      var back = base.returns[index];
      var place = back === null ? places[kept++] : null;
      var shown = visibilityIn(k, group);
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
  };
}
