// The reader's place: the page, the zoom, the spreads and the rotation, kept in the browser's storage
// for this document's address, so that the file opens again where it was
// left, and handed on as a link. Browsers may refuse storage to a file:
// page, or the clipboard: the viewer goes on without them, and shows the
// link in a field, selected, to be copied by hand. The close button, or
// Escape on the bar or on the toolbar's link button, closes the bar and
// gives the focus back to that button.
//
// createPlace({bus, words}) -> {element, remembered()}
//   element is the link's bar; remembered() returns the place kept for this
//   document, {page, zoom, spread, rotation}, or null. Hears pagechange,
//   zoomchange, viewchange and copylink; raises returnfocus.

import { button, closeOnEscape, element } from './dom.js';
import { formatFragment, parseFragment } from './layout.js';

var STORAGE_PREFIX = 'riruride-place:';

// Returns `address` without its fragment.
export function documentAddress(address) {
  var hash = address.indexOf('#');
  return hash === -1 ? address : address.slice(0, hash);
}

// Returns the link to page `page` at zoom `zoom`, with the spreads and the
// rotation of `view` ({spread, rotation}), of the document at `address`.
export function placeLink(address, page, zoom, view) {
  return documentAddress(address) + formatFragment(page, zoom, view);
}

// Returns the browser's storage, or null where it is refused.
function storage() {
  try {
    return window.localStorage || null;
  } catch (refused) {
    return null;
  }
}

function storageKey() {
  return STORAGE_PREFIX + documentAddress(location.href);
}

// Returns the place kept for this document, or null.
function readPlace() {
  try {
    var kept = storage() && storage().getItem(storageKey());
    if (!kept) return null;
    var place = parseFragment(kept);
    return place.page === null ? null : place;
  } catch (refused) {
    return null;
  }
}

function keepPlace(page, zoom, view) {
  try {
    if (storage()) storage().setItem(storageKey(), formatFragment(page, zoom, view));
  } catch (refused) {
    // Full, or refused: the place is not kept.
  }
}

// Returns the link's bar: the link in a field, what became of the copy, and
// a close button.
function linkBar(words) {
  return element('div', { id: 'linkbar', role: 'dialog', 'aria-label': words.linkField, hidden: '' }, [
    element('input', { id: 'linkField', type: 'text', readonly: '', 'aria-label': words.linkField }),
    element('span', { id: 'linkStatus', role: 'status', 'aria-live': 'polite' }),
    button('linkClose', words.linkClose),
  ]);
}

export function createPlace(parts) {
  var bus = parts.bus;
  var words = parts.words;
  var page = 1;
  var zoom = 'auto';
  var view = { spread: 'none', rotation: 0 };
  var bar = linkBar(words);
  var field = bar.querySelector('#linkField');
  var status = bar.querySelector('#linkStatus');
  function close() {
    bar.hidden = true;
    bus.dispatch('returnfocus', { control: 'copyLink' });
  }
  // Shows the link, selected, and copies it where the browser lets.
  function copyLink() {
    var link = placeLink(location.href, page, zoom, view);
    field.value = link;
    status.textContent = words.linkToCopy;
    bar.hidden = false;
    field.focus();
    field.select();
    var copied = function () { if (field.value === link) status.textContent = words.linkCopied; };
    try {
      navigator.clipboard.writeText(link).then(copied, function () {});
    } catch (refused) {
      // No clipboard here: the field stays selected for the reader to copy.
    }
  }
  bar.querySelector('#linkClose').addEventListener('click', close);
  closeOnEscape(bar, function () { return !bar.hidden; }, close);
  bus.on('pagechange', function (details) {
    page = details.page;
    keepPlace(page, zoom, view);
  });
  bus.on('zoomchange', function (details) {
    zoom = details.setting;
    keepPlace(page, zoom, view);
  });
  bus.on('viewchange', function (details) {
    view = details;
    keepPlace(page, zoom, view);
  });
  bus.on('copylink', copyLink);
  return { element: bar, remembered: readPlace };
}
