// The layout: the pages one under the other in the viewer's area, their
// zoom, the current page and the address. It owns the current page, the
// zoom, the page that the last move pinned and which pages are laid out; the
// window scrolls, the toolbar and the sidebar stay in view. It sizes each
// page's view (page_view.js) and tells it whether it is laid out. Every move
// to a page comes to it as gotopage, a page or a step from the current one,
// the address's too; it resolves the move and tells where it went by
// pagechange.
//
// Browsers lay out no box taller than some millions of pixels (Firefox about
// 17.9 million, Chromium 33.5): 10,000 A4 pages at 400 % stand 45 million.
// Pages that stand taller than MOST_LAID_OUT together are laid out a window
// at a time, WINDOW_SPAN tall around the current page; the others take no
// room ("outside") until the view comes near the window's edge, which moves
// the window and keeps the pages in view where they were.
//
// The pages stand one to a row, or two to a row as a book's spreads: "odd"
// spreads pair 2-3, 4-5 after page 1 alone, "even" spreads pair 1-2, 3-4.
// All of them may be turned by quarters; a zoom that fits fits a row, turned.
// While presenting, only the current page is laid out, fitted to the whole
// window; its zoom, spreads and the others' places come back after.
//
// Every zoom, from the address, the list, the keys, the wheel or a pinch,
// is kept within SMALLEST_ZOOM and LARGEST_ZOOM, and the address says the
// zoom kept.
//
// createLayout({bus, views, area}) -> {start(remembered), currentPage()}
//   hears gotopage ({page} or {step}), zoom, zoomstep, zoomat, unpin,
//   spread ({spread}), rotate ({by}: degrees clockwise, a multiple of 90),
//   presentchange ({on}), sidebarchange, scrollintoview and focuspage (the
//   focus to the current page's box); raises pagechange, zoomchange and
//   viewchange ({spread, rotation}), and gotopage and zoom when the address
//   changes; start() lays the pages out as the address asks, else at
//   `remembered` ({page, zoom, spread, rotation}, each null when not kept),
//   else at the first page, fitting the width in a narrow window, and
//   raises the three once; currentPage() is the current page's number, for
//   the parts that act on it.

import { isNarrowWindow, isPanelOverPages, isShown } from './dom.js';

var ZOOM_STEPS = [0.1, 0.25, 0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5];
var ZOOM_MODES = ['auto', 'page-width', 'page-fit', 'page-actual'];
var SPREADS = ['none', 'odd', 'even'];
var MAX_AUTO_ZOOM = 1.25;
var PAGE_GAP = 10;
// The address follows the reader once the scrolling rests for this long.
var ADDRESS_PAUSE = 250;
var MOST_LAID_OUT = 8000000;
var WINDOW_SPAN = 4000000;
// The window moves when the view comes this near one of its ends.
var WINDOW_EDGE = WINDOW_SPAN / 4;

// The smallest and largest zoom the steps reach.
export var SMALLEST_ZOOM = ZOOM_STEPS[0];
export var LARGEST_ZOOM = ZOOM_STEPS[ZOOM_STEPS.length - 1];

// Returns `factor` kept within the smallest and largest zoom.
export function clampZoom(factor) {
  return Math.max(SMALLEST_ZOOM, Math.min(LARGEST_ZOOM, factor));
}

// Returns `degrees` as a turn of 0, 90, 180 or 270 degrees clockwise.
export function normalRotation(degrees) {
  return ((degrees % 360) + 360) % 360;
}

// Returns {page, zoom, spread, rotation} from an address's fragment:
// "#page=N&zoom=Z&spread=S&rotate=R", any of them, or "#pageN"; a part that
// is missing or malformed is null. Z is a percentage or one of the zoom modes
// (page-width, page-fit, auto, page-actual), S none, odd or even, R a
// multiple of 90 (degrees clockwise), given as 0, 90, 180 or 270.
export function parseFragment(fragment) {
  var found = { page: null, zoom: null, spread: null, rotation: null };
  var text = fragment.replace(/^#/, '');
  var anchor = /^page([0-9]+)$/.exec(text);
  if (anchor !== null) {
    found.page = Number(anchor[1]);
    return found;
  }
  text.split('&').forEach(function (part) {
    var pair = part.split('=');
    if (pair.length !== 2) return;
    var value = decodeURIComponent(pair[1]).split(',')[0];
    if (pair[0] === 'page' && /^[0-9]+$/.test(value)) found.page = Number(value);
    if (pair[0] === 'zoom') {
      if (ZOOM_MODES.indexOf(value) !== -1) found.zoom = value;
      else if (/^[0-9]+(\.[0-9]+)?$/.test(value) && Number(value) > 0) found.zoom = value;
    }
    if (pair[0] === 'spread' && SPREADS.indexOf(value) !== -1) found.spread = value;
    if (pair[0] === 'rotate' && /^-?[0-9]+$/.test(value) && Number(value) % 90 === 0) {
      found.rotation = normalRotation(Number(value));
    }
  });
  return found;
}

// Returns the fragment that names the page and the zoom setting, and the
// spreads and the rotation of `view` ({spread, rotation}, optional) where
// they are not the plain ones.
export function formatFragment(page, zoomSetting, view) {
  var fragment = '#page=' + page + '&zoom=' + zoomSetting;
  if (view && view.spread && view.spread !== 'none') fragment += '&spread=' + view.spread;
  if (view && view.rotation) fragment += '&rotate=' + view.rotation;
  return fragment;
}

// Returns the zoom setting as the viewer keeps it: a zoom mode as it is, a
// percentage within the smallest and largest zoom.
export function keptZoomSetting(setting) {
  return ZOOM_MODES.indexOf(setting) !== -1 ? setting : zoomSettingOf(Number(setting) / 100);
}

// Returns the rows of `count` pages for `spread`: arrays of one or two page
// indexes, in order.
export function spreadRows(count, spread) {
  var rows = [];
  var first = spread === 'odd' ? 1 : 0;
  if (first === 1 && count > 0) rows.push([0]);
  for (var i = first; i < count; i += spread === 'none' ? 1 : 2) {
    rows.push(spread === 'none' || i + 1 >= count ? [i] : [i, i + 1]);
  }
  return rows;
}

// Returns the size {width, height} of a page of `size` turned by `rotation`.
export function turnedSize(size, rotation) {
  return rotation === 90 || rotation === 270 ? { width: size.height, height: size.width } : size;
}

// Returns the size of a row of pages of `sizes`, turned by `rotation`, side
// by side: the width of the pages alone (the gap between them is as wide at
// every zoom), the height of the tallest.
export function rowSize(sizes, rotation) {
  var turned = sizes.map(function (size) { return turnedSize(size, rotation); });
  return {
    width: turned.reduce(function (sum, size) { return sum + size.width; }, 0),
    height: Math.max.apply(null, turned.map(function (size) { return size.height; })),
  };
}

// Returns the zoom factor of `setting` (a mode or a percentage) for a page of
// `size` in a view of `view` ({width, height}, the room for pages).
export function zoomFactor(setting, size, view) {
  var width = (view.width - 2 * PAGE_GAP) / size.width;
  var fit = Math.min(width, (view.height - 2 * PAGE_GAP) / size.height);
  var factor;
  if (setting === 'page-width') factor = width;
  else if (setting === 'page-fit') factor = fit;
  else if (setting === 'page-actual') factor = 1;
  else if (setting === 'auto') factor = size.width > size.height ? Math.min(MAX_AUTO_ZOOM, fit, width) : Math.min(MAX_AUTO_ZOOM, width);
  else factor = Number(setting) / 100;
  return clampZoom(factor);
}

// Returns the next zoom step from `factor` in `direction` (+1 or -1); a
// factor past the last step in that direction stays as it is.
export function zoomStep(factor, direction) {
  if (direction > 0) {
    for (var i = 0; i < ZOOM_STEPS.length; i += 1) if (ZOOM_STEPS[i] > factor + 1e-6) return ZOOM_STEPS[i];
    return Math.max(factor, LARGEST_ZOOM);
  }
  for (var j = ZOOM_STEPS.length - 1; j >= 0; j -= 1) if (ZOOM_STEPS[j] < factor - 1e-6) return ZOOM_STEPS[j];
  return Math.min(factor, SMALLEST_ZOOM);
}

// Returns the zoom setting (a percentage) of `factor`, kept within the
// smallest and largest zoom.
export function zoomSettingOf(factor) {
  return String(Math.round(clampZoom(factor) * 1000) / 10);
}

// Returns {x, y}, where `point` ({x, y}) falls in `box` ({left, top, width,
// height}), as fractions of its width and height.
export function fractionIn(point, box) {
  return { x: (point.x - box.left) / box.width, y: (point.y - box.top) / box.height };
}

// Returns {x, y}, how far to scroll so that the place at `fraction` of a box
// standing at `box` comes to `point`.
export function scrollToKeepPoint(point, fraction, box) {
  return { x: box.left + fraction.x * box.width - point.x, y: box.top + fraction.y * box.height - point.y };
}

// Returns the number of the page that the move `details` of gotopage asks
// for, from page `current` of `count`: {page: k}, or {step: n} pages on
// (back when n is negative); kept within the pages there are.
export function movedTo(details, current, count) {
  var wanted = typeof details.step === 'number' ? current + details.step : details.page;
  return Math.max(1, Math.min(count, Math.round(wanted) || 1));
}

// Returns the index of the page at `y` in `tops` (the pages' tops in order).
export function pageIndexAt(tops, y) {
  var low = 0;
  var high = tops.length - 1;
  while (low < high) {
    var middle = (low + high + 1) >> 1;
    if (tops[middle] <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

// Returns the number of the page that shows the largest part of itself in
// the view from `top` to `bottom`, the first of those that show as much.
export function mostVisiblePage(tops, heights, top, bottom) {
  var best = pageIndexAt(tops, top);
  // The pages of a row stand at one top: from the first of them.
  while (best > 0 && isFinite(tops[best]) && tops[best - 1] === tops[best]) best -= 1;
  var bestPart = -1;
  for (var i = best; i < tops.length && tops[i] < bottom; i += 1) {
    var seen = Math.min(bottom, tops[i] + heights[i]) - Math.max(top, tops[i]);
    var part = heights[i] > 0 ? seen / heights[i] : 0;
    if (part > bestPart + 1e-6) {
      best = i;
      bestPart = part;
    }
  }
  return best + 1;
}

// Returns {first, last}, the indexes of the pages to lay out, of `heights`
// (each page's height with the gap after it): all of them when they stand at
// most `most` tall together, else those around the page at `center` that
// stand at most `span` tall, as many before it as after it where there are,
// the page at `center` always.
export function pageWindow(heights, center, most, span) {
  var total = heights.reduce(function (sum, height) { return sum + height; }, 0);
  if (total <= most) return { first: 0, last: heights.length - 1 };
  var first = center;
  var last = center;
  var height = heights[center];
  for (var grew = true; grew;) {
    grew = false;
    if (first > 0 && height + heights[first - 1] <= span) {
      first -= 1;
      height += heights[first];
      grew = true;
    }
    if (last < heights.length - 1 && height + heights[last + 1] <= span) {
      last += 1;
      height += heights[last];
      grew = true;
    }
  }
  return { first: first, last: last };
}

function toolbarHeight() {
  var toolbar = document.getElementById('toolbar');
  return toolbar ? toolbar.getBoundingClientRect().height : 0;
}

// The layout's own record: the parts it was given and its state.
function newLayout(parts) {
  return {
    bus: parts.bus,
    views: parts.views,
    area: parts.area,
    current: 1,
    pinned: null,
    zoomSetting: 'auto',
    zoom: 1,
    spread: 'none',
    rotation: 0,
    presenting: false,
    rows: spreadRows(parts.views.length, 'none'),
    rowOf: parts.views.map(function (view, index) { return index; }),
    tops: [],
    heights: [],
    first: 0,
    last: parts.views.length - 1,
    addressTimer: 0,
    anchor: null,
  };
}

function isWindowed(layout) {
  return layout.first > 0 || layout.last < layout.views.length - 1;
}

// Returns the height of page index `index` as it stands at the zoom, turned.
function shownHeight(layout, index) {
  return turnedSize(layout.views[index], layout.rotation).height * layout.zoom;
}

// Returns the views of the row that holds page index `index`.
function rowViews(layout, index) {
  return layout.rows[layout.rowOf[index]].map(function (i) { return layout.views[i]; });
}

// Lays out the pages of the window around page index `center` at the zoom,
// the others outside; a row is laid out whole or not at all.
function placeWindow(layout, center) {
  var heights = layout.views.map(function (view, index) {
    var row = layout.rows[layout.rowOf[index]];
    return row[0] !== index ? 0 : rowSize(rowViews(layout, index), layout.rotation).height * layout.zoom + PAGE_GAP;
  });
  var chosen = pageWindow(heights, center, MOST_LAID_OUT, WINDOW_SPAN);
  chosen.first = layout.rows[layout.rowOf[chosen.first]][0];
  chosen.last = layout.rows[layout.rowOf[chosen.last]].slice(-1)[0];
  if (chosen.first === layout.first && chosen.last === layout.last) return;
  layout.first = chosen.first;
  layout.last = chosen.last;
  layout.views.forEach(function (view, index) { view.setOutside(index < chosen.first || index > chosen.last); });
}

// Moves the window, when the view has come near one of its ends, to stand
// around the page most in view, which stays where it is in the view.
function followWithWindow(layout) {
  if (!isWindowed(layout)) return;
  var top = window.scrollY;
  var bottom = top + window.innerHeight;
  var windowTop = layout.tops[layout.first];
  var windowBottom = layout.tops[layout.last] + layout.heights[layout.last];
  var nearStart = layout.first > 0 && top < windowTop + WINDOW_EDGE;
  var nearEnd = layout.last < layout.views.length - 1 && bottom > windowBottom - WINDOW_EDGE;
  if (!nearStart && !nearEnd) return;
  var k = mostVisiblePage(layout.tops, layout.heights, top, bottom);
  var offset = layout.views[k - 1].bounds().top;
  placeWindow(layout, k - 1);
  measureTops(layout);
  window.scrollTo(window.scrollX, layout.tops[k - 1] - offset);
}

// The room for pages: the area's width, as the window leaves it (not as the
// widest row makes it), the window's height less the toolbar.
function viewRoom(layout) {
  layout.area.style.minWidth = '';
  return { width: layout.area.getBoundingClientRect().width, height: window.innerHeight - toolbarHeight() };
}

// Measures where the pages stand; those outside the window stand infinitely
// far before or after it.
function measureTops(layout) {
  var scroll = window.scrollY;
  layout.tops = layout.views.map(function (view, index) {
    if (index < layout.first) return -Infinity;
    if (index > layout.last) return Infinity;
    return view.bounds().top + scroll;
  });
  layout.heights = layout.views.map(function (view, index) { return shownHeight(layout, index); });
}

// Scrolls so that page k's top is just below the toolbar, `into` of its
// height further down (0 to 1).
function scrollToPage(layout, k, into) {
  var top = layout.tops[k - 1] + (into || 0) * layout.views[k - 1].bounds().height;
  window.scrollTo(window.scrollX, top - toolbarHeight() - (into ? 0 : PAGE_GAP));
}

// Puts the current page and zoom into the address: `now` after a move to a
// page or a zoom, else once the scrolling rests.
function updateAddress(layout, now) {
  clearTimeout(layout.addressTimer);
  var write = function () {
    var fragment = formatFragment(layout.current, layout.zoomSetting, layout);
    if (location.hash === fragment) return;
    try {
      history.replaceState(null, '', fragment);
    } catch (refused) {
      // A browser that keeps a file's address as it is: the page goes on.
    }
  };
  if (now) write();
  else layout.addressTimer = setTimeout(write, ADDRESS_PAUSE);
}

function setCurrent(layout, k) {
  if (k === layout.current) return;
  layout.current = k;
  layout.bus.dispatch('pagechange', { page: k });
  updateAddress(layout, false);
}

// Finds the current page from the scroll position: the page pinned by the
// last move to a page while it is in view, else the page most in view.
function followScroll(layout) {
  if (layout.views.length === 0 || layout.presenting) return;
  followWithWindow(layout);
  var top = window.scrollY + toolbarHeight();
  var bottom = window.scrollY + window.innerHeight;
  if (layout.pinned !== null) {
    var pinnedTop = layout.tops[layout.pinned - 1];
    if (pinnedTop + layout.heights[layout.pinned - 1] > top && pinnedTop < bottom) {
      setCurrent(layout, layout.pinned);
      return;
    }
    layout.pinned = null;
  }
  setCurrent(layout, mostVisiblePage(layout.tops, layout.heights, top, bottom));
}

// Shows page k (clamped to the pages there are) at the top of the view.
function goToPage(layout, k) {
  if (layout.views.length === 0) return;
  k = movedTo({ page: k }, layout.current, layout.views.length);
  if (layout.presenting) {
    setCurrent(layout, k);
    showPresented(layout);
    updateAddress(layout, true);
    return;
  }
  layout.pinned = k;
  if (k - 1 < layout.first || k - 1 > layout.last) {
    placeWindow(layout, k - 1);
    measureTops(layout);
  }
  scrollToPage(layout, k, 0);
  setCurrent(layout, k);
  followScroll(layout);
  updateAddress(layout, true);
}

// Places the rows of pages at the zoom: each row centred in the room, on
// whole pixels, at least the gap from either side; the pages' area as wide
// as its widest row and the gaps, so that the window scrolls to either edge.
function placeRows(layout) {
  layout.area.style.minWidth = '';
  var room = layout.area.clientWidth;
  var widest = 0;
  layout.rows.forEach(function (row) {
    var shown = row.map(function (index) {
      var size = turnedSize(layout.views[index], layout.rotation);
      return { width: size.width * layout.zoom, height: size.height * layout.zoom };
    });
    var width = shown.reduce(function (sum, size) { return sum + size.width; }, 0) + PAGE_GAP * (row.length - 1);
    var height = Math.max.apply(null, shown.map(function (size) { return size.height; }));
    var left = Math.max(PAGE_GAP, Math.floor((room - width) / 2));
    layout.views[row[0]].setPlace({ left: left, up: 0, below: height - shown[0].height });
    if (row.length === 2) {
      layout.views[row[1]].setPlace({
        left: left + Math.ceil(shown[0].width) + PAGE_GAP, up: height + PAGE_GAP, below: height - shown[1].height,
      });
    }
    widest = Math.max(widest, width);
  });
  // Within half a pixel a row fits: a fit's rounding makes no scroll bar.
  if (widest + 2 * PAGE_GAP > room + 0.5) layout.area.style.minWidth = Math.ceil(widest) + 2 * PAGE_GAP + 'px';
}

// Returns the zoom factor of `setting` for the current page's row, turned,
// in the room the window leaves it less the gaps between its pages.
function rowZoom(layout, setting) {
  var row = rowViews(layout, layout.current - 1);
  var room = viewRoom(layout);
  room.width -= PAGE_GAP * (row.length - 1);
  return zoomFactor(setting, rowSize(row, layout.rotation), room);
}

// Sets the zoom to `setting` (a mode or a percentage, kept within the zoom's
// range), keeping the current page where it is in the view.
function setZoom(layout, setting) {
  var views = layout.views;
  if (views.length === 0) return;
  setting = keptZoomSetting(setting);
  if (layout.presenting) {
    layout.zoomSetting = setting;
    return;
  }
  var k = layout.current;
  var box = views[k - 1].bounds();
  var into = box.height > 0 ? (toolbarHeight() - box.top) / box.height : 0;
  var factor = rowZoom(layout, setting);
  layout.zoomSetting = setting;
  layout.zoom = factor;
  views.forEach(function (view) { view.setScale(factor, layout.rotation); });
  placeRows(layout);
  layout.area.classList.toggle('actual-size', factor === 1 && layout.rotation === 0);
  placeWindow(layout, k - 1);
  measureTops(layout);
  scrollToPage(layout, k, Math.max(0, into));
  layout.bus.dispatch('zoomchange', { factor: factor, setting: setting });
  followScroll(layout);
  updateAddress(layout, true);
}

// Sets the spreads (none, odd or even) and the rotation, and lays the pages
// out anew at the zoom setting; raises viewchange.
function setView(layout, spread, rotation) {
  layout.spread = spread;
  layout.rotation = normalRotation(rotation);
  layout.rows = spreadRows(layout.views.length, spread);
  layout.rows.forEach(function (row, r) { row.forEach(function (index) { layout.rowOf[index] = r; }); });
  layout.bus.dispatch('viewchange', { spread: layout.spread, rotation: layout.rotation });
  if (layout.presenting) showPresented(layout);
  else setZoom(layout, layout.zoomSetting);
}

// Lays out the current page alone, fitted to the whole window.
function showPresented(layout) {
  var view = layout.views[layout.current - 1];
  var room = { width: window.innerWidth, height: window.innerHeight };
  var factor = zoomFactor('page-fit', turnedSize(view, layout.rotation), room);
  layout.zoom = factor;
  view.setScale(factor, layout.rotation);
  layout.views.forEach(function (other) { other.setOutside(other !== view); });
  layout.first = layout.current - 1;
  layout.last = layout.current - 1;
  window.scrollTo(0, 0);
  measureTops(layout);
}

// Enters the presentation (`on`), or leaves it at the page it showed.
function setPresenting(layout, on) {
  if (layout.presenting === on || layout.views.length === 0) return;
  layout.presenting = on;
  layout.pinned = null;
  if (on) {
    showPresented(layout);
    return;
  }
  layout.first = -1;
  layout.last = -1;
  setZoom(layout, layout.zoomSetting);
  goToPage(layout, layout.current);
}

// Returns where the point (x, y) of the view falls on the pages: {x, y, k,
// fraction}. A zoom that goes on about the same point, the view not
// scrolled since, keeps the place it took first, so that the scroll's
// rounding to whole pixels does not add up over a gesture's steps.
function anchorAt(layout, x, y) {
  var last = layout.anchor;
  if (last !== null && last.x === x && last.y === y && last.scrollX === window.scrollX &&
    last.scrollY === window.scrollY) return last;
  var row = layout.rows[layout.rowOf[pageIndexAt(layout.tops, window.scrollY + y)]];
  // In a spread, the page under the point, else its row's first.
  var index = row.find(function (i) {
    var page = layout.views[i].bounds();
    return x >= page.left && x <= page.right;
  });
  if (index === undefined) index = row[0];
  var box = layout.views[index].bounds();
  if (box.width === 0 || box.height === 0) return null;
  return { x: x, y: y, k: index + 1, fraction: fractionIn({ x: x, y: y }, box) };
}

// Sets the zoom to `setting`, keeping the point at (x, y) in the view where
// it is, as near as the pages' room allows.
function zoomAt(layout, setting, x, y) {
  if (layout.views.length === 0 || layout.presenting) return;
  var anchor = anchorAt(layout, x, y);
  setZoom(layout, setting);
  if (anchor === null) return;
  var after = layout.views[anchor.k - 1].bounds();
  if (after.width === 0) return;
  var move = scrollToKeepPoint({ x: x, y: y }, anchor.fraction, after);
  layout.pinned = null;
  window.scrollBy(move.x, move.y);
  followScroll(layout);
  anchor.scrollX = window.scrollX;
  anchor.scrollY = window.scrollY;
  layout.anchor = anchor;
}

// Follows a new fragment of the address, its zoom and its page, as moves
// that every part hears.
function followFragment(layout) {
  var wanted = parseFragment(location.hash);
  if ((wanted.spread !== null && wanted.spread !== layout.spread) ||
    (wanted.rotation !== null && wanted.rotation !== layout.rotation)) {
    setView(layout, wanted.spread || layout.spread, wanted.rotation === null ? layout.rotation : wanted.rotation);
  }
  if (wanted.zoom !== null && wanted.zoom !== layout.zoomSetting) layout.bus.dispatch('zoom', { setting: wanted.zoom });
  if (wanted.page !== null) layout.bus.dispatch('gotopage', { page: wanted.page });
}

// Returns the part of the window that the pages show in: {left, top, right,
// bottom}, below the toolbar and the bars that hang from it (the find bar),
// right of the panel where it stands beside the pages.
export function clearView(size, covers, panel) {
  var top = covers.reduce(function (lowest, cover) { return Math.max(lowest, cover.bottom); }, 0);
  return { left: panel ? panel.right : 0, top: top, right: size.width, bottom: size.height };
}

// Returns {x, y}, how far to scroll so that `box` stands in `clear` (both
// {left, top, right, bottom}): not at all when it is inside, else so that it
// stands in the middle of it, or at its top or left where it is larger.
export function scrollToShow(box, clear) {
  function along(low, high, from, to) {
    if (low >= from && high <= to) return 0;
    return high - low > to - from ? low - from : (low + high) / 2 - (from + to) / 2;
  }
  return {
    x: along(box.left, box.right, clear.left, clear.right),
    y: along(box.top, box.bottom, clear.top, clear.bottom),
  };
}

// Scrolls the window, when it must, so that `element` stands clear of the
// toolbar, the find bar and the panel beside the pages.
function scrollIntoView(element) {
  var covers = ['toolbar', 'findbar'].map(function (id) { return document.getElementById(id); })
    .filter(isShown).map(function (cover) { return cover.getBoundingClientRect(); });
  var panel = document.getElementById('sidebar');
  var beside = isShown(panel) && !isPanelOverPages() ? panel.getBoundingClientRect() : null;
  var clear = clearView({ width: document.documentElement.clientWidth, height: window.innerHeight }, covers, beside);
  var move = scrollToShow(element.getBoundingClientRect(), clear);
  if (move.x !== 0 || move.y !== 0) window.scrollBy(move.x, move.y);
}

// Lays the pages out anew for the window's size.
function relayout(layout) {
  if (layout.presenting) showPresented(layout);
  else setZoom(layout, layout.zoomSetting);
}

// Answers the requests of the bus and follows the window: its scrolling,
// its size and its address.
function listen(layout) {
  var bus = layout.bus;
  bus.on('gotopage', function (details) {
    if (layout.views.length !== 0) goToPage(layout, movedTo(details, layout.current, layout.views.length));
  });
  bus.on('zoom', function (details) { setZoom(layout, details.setting); });
  bus.on('zoomstep', function (details) {
    setZoom(layout, String(Math.round(zoomStep(layout.zoom, details.direction) * 100)));
  });
  bus.on('zoomat', function (details) {
    var setting = details.setting || zoomSettingOf(details.factor);
    zoomAt(layout, setting, details.clientX, details.clientY);
  });
  bus.on('unpin', function () { layout.pinned = null; });
  bus.on('sidebarchange', function () { setZoom(layout, layout.zoomSetting); });
  bus.on('spread', function (details) {
    if (SPREADS.indexOf(details.spread) !== -1) setView(layout, details.spread, layout.rotation);
  });
  bus.on('rotate', function (details) { setView(layout, layout.spread, layout.rotation + details.by); });
  bus.on('presentchange', function (details) { setPresenting(layout, details.on); });
  bus.on('scrollintoview', function (details) { scrollIntoView(details.element); });
  bus.on('focuspage', function () {
    if (layout.views.length !== 0) layout.views[layout.current - 1].focus();
  });
  var pending = false;
  window.addEventListener('scroll', function () {
    if (pending) return;
    pending = true;
    requestAnimationFrame(function () {
      pending = false;
      followScroll(layout);
    });
  });
  ['wheel', 'touchmove', 'mousedown'].forEach(function (type) {
    window.addEventListener(type, function () { layout.pinned = null; }, { passive: true });
  });
  window.addEventListener('resize', function () { relayout(layout); });
  window.addEventListener('hashchange', function () { followFragment(layout); });
}

export function createLayout(parts) {
  var layout = newLayout(parts);
  return {
    // Lays the pages out at the zoom the address asks for (else automatic),
    // at the page it asks for, and from then on keeps the current page and
    // the address in step with the scrolling.
    start: function (remembered) {
      var wanted = parseFragment(location.hash);
      if (wanted.page === null && wanted.zoom === null && remembered) wanted = remembered;
      layout.zoomSetting = wanted.zoom || (isNarrowWindow() ? 'page-width' : 'auto');
      // A fit fits the row of the page that the reader opens at.
      if (wanted.page !== null && layout.views.length !== 0) layout.current = movedTo(wanted, 1, layout.views.length);
      setView(layout, wanted.spread || 'none', wanted.rotation || 0);
      layout.bus.dispatch('pagechange', { page: layout.current });
      if (wanted.page !== null) goToPage(layout, wanted.page);
      listen(layout);
    },
    currentPage: function () { return layout.current; },
  };
}
