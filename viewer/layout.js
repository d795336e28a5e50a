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
// createLayout({bus, views, area}) -> {start(remembered), currentPage()}
//   hears gotopage ({page} or {step}), zoom, zoomstep, zoomat, unpin,
//   sidebarchange, scrollintoview and focuspage (the focus to the current
//   page's box); raises pagechange and zoomchange, and gotopage and zoom
//   when the address changes; start() lays the pages out as the address
//   asks, else at `remembered` ({page, zoom}, either null), else at the
//   first page, fitting the width in a narrow window, and raises both once;
//   currentPage() is the current page's number, for the parts that act on
//   it.

import { isNarrowWindow } from './dom.js';

var ZOOM_STEPS = [0.1, 0.25, 0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5];
var ZOOM_MODES = ['auto', 'page-width', 'page-fit', 'page-actual'];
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

// Returns {page, zoom} from an address's fragment: "#page=N&zoom=Z",
// "#zoom=Z" or "#pageN"; a part that is missing or malformed is null. Z is a
// percentage or one of the zoom modes (page-width, page-fit, auto,
// page-actual).
export function parseFragment(fragment) {
  var found = { page: null, zoom: null };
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
  });
  return found;
}

// Returns the fragment that names the page and the zoom setting.
export function formatFragment(page, zoomSetting) {
  return '#page=' + page + '&zoom=' + zoomSetting;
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
  return Math.max(0.05, Math.min(10, factor));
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
  var kept = Math.max(SMALLEST_ZOOM, Math.min(LARGEST_ZOOM, factor));
  return String(Math.round(kept * 1000) / 10);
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

// Lays out the pages of the window around page index `center` at the zoom,
// the others outside.
function placeWindow(layout, center) {
  var heights = layout.views.map(function (view) { return view.height * layout.zoom + PAGE_GAP; });
  var chosen = pageWindow(heights, center, MOST_LAID_OUT, WINDOW_SPAN);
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

// The room for pages: the area's width, the window's height less the toolbar.
function viewRoom(layout) {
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
  layout.heights = layout.views.map(function (view) { return view.height * layout.zoom; });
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
    var fragment = formatFragment(layout.current, layout.zoomSetting);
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
  if (layout.views.length === 0) return;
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

// Sets the zoom to `setting` (a mode or a percentage), keeping the current
// page where it is in the view.
function setZoom(layout, setting) {
  var views = layout.views;
  if (views.length === 0) return;
  var k = layout.current;
  var box = views[k - 1].bounds();
  var into = box.height > 0 ? (toolbarHeight() - box.top) / box.height : 0;
  var factor = zoomFactor(setting, views[k - 1], viewRoom(layout));
  layout.zoomSetting = setting;
  layout.zoom = factor;
  var room = layout.area.clientWidth;
  views.forEach(function (view) { view.setScale(factor, room); });
  layout.area.classList.toggle('actual-size', factor === 1);
  placeWindow(layout, k - 1);
  measureTops(layout);
  scrollToPage(layout, k, Math.max(0, into));
  layout.bus.dispatch('zoomchange', { factor: factor, setting: setting });
  followScroll(layout);
  updateAddress(layout, true);
}

// Returns where the point (x, y) of the view falls on the pages: {x, y, k,
// fraction}. A zoom that goes on about the same point, the view not
// scrolled since, keeps the place it took first, so that the scroll's
// rounding to whole pixels does not add up over a gesture's steps.
function anchorAt(layout, x, y) {
  var last = layout.anchor;
  if (last !== null && last.x === x && last.y === y && last.scrollX === window.scrollX &&
    last.scrollY === window.scrollY) return last;
  var index = pageIndexAt(layout.tops, window.scrollY + y);
  var box = layout.views[index].bounds();
  if (box.width === 0 || box.height === 0) return null;
  return { x: x, y: y, k: index + 1, fraction: fractionIn({ x: x, y: y }, box) };
}

// Sets the zoom to `setting`, keeping the point at (x, y) in the view where
// it is, as near as the pages' room allows.
function zoomAt(layout, setting, x, y) {
  if (layout.views.length === 0) return;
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
  if (wanted.zoom !== null && wanted.zoom !== layout.zoomSetting) layout.bus.dispatch('zoom', { setting: wanted.zoom });
  if (wanted.page !== null) layout.bus.dispatch('gotopage', { page: wanted.page });
}

// Scrolls the window, when it must, so that `element` is in the middle of
// the view.
function scrollIntoView(element) {
  var box = element.getBoundingClientRect();
  if (box.top < 0 || box.bottom > window.innerHeight) window.scrollBy(0, box.top - window.innerHeight / 2);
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
  window.addEventListener('resize', function () { setZoom(layout, layout.zoomSetting); });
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
      setZoom(layout, wanted.zoom || (isNarrowWindow() ? 'page-width' : 'auto'));
      layout.bus.dispatch('pagechange', { page: layout.current });
      if (wanted.page !== null) goToPage(layout, wanted.page);
      listen(layout);
    },
    currentPage: function () { return layout.current; },
  };
}
