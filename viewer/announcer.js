// The announcements: one polite live region that tells a screen reader the
// page the reader has come to, "Page 3 of 40, title", once the page stays
// current for a moment, so that a scroll across pages says only where it
// rests. The page the viewer opens at is not told: the reader has heard the
// document's title then. (The find bar tells its own counts.)
//
// createAnnouncer({bus, words, pages}) -> {element, start()}
//   hears pagechange; start(), once the viewer has opened at its page,
//   tells every page that becomes current from then on.

import { element } from './dom.js';
import { pageLabel } from './strings.js';

// How long a page stays current before it is told, in ms.
var SETTLE_TIME = 400;

export function createAnnouncer(parts) {
  var region = element('div', { id: 'announcer', class: 'visually-hidden', role: 'status', 'aria-live': 'polite' });
  var pages = parts.pages;
  var started = false;
  var told = 0;
  var timer = 0;

  function tell(k) {
    if (k === told) return;
    told = k;
    var page = pages[k - 1];
    region.textContent = pageLabel(parts.words, k, pages.length, page ? page.title : '');
  }

  parts.bus.on('pagechange', function (details) {
    clearTimeout(timer);
    if (started) timer = setTimeout(function () { tell(details.page); }, SETTLE_TIME);
    else told = details.page;
  });
  return {
    element: region,
    start: function () { started = true; },
  };
}
