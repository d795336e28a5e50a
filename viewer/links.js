// The drawing's links, followed without letting the drawing take the
// viewer's tab. A copy keeps its <a> elements (SVG and XHTML), whose default
// would load another document in the viewer's place, or in a tab named by
// their target with the viewer as its opener. One listener on the pages'
// area, ahead of everything inside it, takes every click, middle click and
// Enter on a link and does instead what the link means: "#id" goes to the
// page whose group holds that id (raising gotopage), an http:, https: or
// mailto: link opens in a new tab with no opener and no referrer, and any
// other (a path, file:, a scheme of another kind) does nothing. Links inside
// a sandboxed frame are the frame's: it may neither open windows nor lead
// the viewer elsewhere.
//
// listenToLinks({bus, area, drawing})
//   raises gotopage.

import { SVG_NS } from './dom.js';
import { decodeEntities, eachMarkup, readAttributes } from './markup.js';
import { schemeOf, urlOf } from './carried_files.js';

var XHTML_NS = 'http://www.w3.org/1999/xhtml';
var XLINK_NS = 'http://www.w3.org/1999/xlink';
var OPENED_SCHEMES = { http: true, https: true, mailto: true };
var GROUP_NUMBER = /^page([0-9]+)$/;

// Returns what following the link `href` does: {page: id} to go to the page
// that holds the element `id`, {open: url} to open `url` in a new tab, or
// null for nothing.
export function linkTarget(href) {
  var url = urlOf(href);
  if (url.charAt(0) === '#') {
    var id = url.slice(1);
    try {
      id = decodeURIComponent(id);
    } catch (malformed) {
      // The id as written.
    }
    return id === '' ? null : { page: id };
  }
  if (OPENED_SCHEMES[schemeOf(url)] !== true) return null;
  try {
    return { open: new URL(url).href };
  } catch (invalid) {
    return null;
  }
}

// Returns whether the start tag's attributes give it the id `id`.
function hasId(attributes, id) {
  return readAttributes(attributes).some(function (attribute) {
    var name = attribute.name;
    return (name === 'id' || name === 'xml:id') && decodeEntities(attribute.value) === id;
  });
}

// Returns the number of the page whose group holds the element `id`, its
// own start tag included, in the drawing's text; 0 when no page group does.
export function pageHolding(drawing, id) {
  var text = drawing.text;
  for (var index = 0; index < drawing.groups.length; index += 1) {
    var group = drawing.groups[index];
    var number = GROUP_NUMBER.exec(group.id);
    if (number === null) continue;
    var found = false;
    eachMarkup(text, group.start, group.end, function (markup) {
      if (!found && markup.kind !== 'end' && markup.kind !== 'other') found = hasId(markup.attributes, id);
    });
    if (found) return Number(number[1]);
  }
  return 0;
}

// Returns the href of the innermost link on the event's path inside `area`,
// or null.
function linkOf(event, area) {
  var path = event.composedPath();
  for (var i = 0; i < path.length && path[i] !== area; i += 1) {
    var node = path[i];
    if (node.nodeType !== Node.ELEMENT_NODE || node.localName !== 'a') continue;
    if (node.namespaceURI !== SVG_NS && node.namespaceURI !== XHTML_NS) continue;
    var href = node.getAttribute('href');
    if (href === null) href = node.getAttributeNS(XLINK_NS, 'href');
    if (href !== null) return href;
  }
  return null;
}

export function listenToLinks(parts) {
  var area = parts.area;

  function follow(event) {
    var href = linkOf(event, area);
    if (href === null) return;
    event.preventDefault();
    var target = linkTarget(href);
    if (target === null) return;
    if (target.open) {
      window.open(target.open, '_blank', 'noopener,noreferrer');
      return;
    }
    var page = pageHolding(parts.drawing, target.page);
    if (page !== 0) parts.bus.dispatch('gotopage', { page: page });
  }

  area.addEventListener('click', follow, true);
  area.addEventListener('auxclick', function (event) {
    if (event.button === 1) follow(event);
  }, true);
  area.addEventListener('keydown', function (event) {
    if (event.key === 'Enter' && !event.altKey && !event.ctrlKey && !event.metaKey) follow(event);
  }, true);
}
