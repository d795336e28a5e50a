// The layout: the pages one under the other in #viewer, the zoom, the
// current page and the address. The window scrolls; the toolbar and the
// sidebar stay in view.

var ZOOM_STEPS = [0.1, 0.25, 0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5];
var ZOOM_MODES = ['auto', 'page-width', 'page-fit', 'page-actual'];
var MAX_AUTO_ZOOM = 1.25;
var PAGE_GAP = 10;

// Returns {page, zoom} from an address's fragment: "#page=N&zoom=Z",
// "#zoom=Z" or "#pageN"; a part that is missing or malformed is null. Z is a
// percentage or one of the zoom modes (page-width, page-fit, auto,
// page-actual).
function parseFragment(fragment) {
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
function formatFragment(page, zoomSetting) {
  return '#page=' + page + '&zoom=' + zoomSetting;
}

// Returns the zoom factor of `setting` (a mode or a percentage) for a page of
// `size` in a view of `view` ({width, height}, the room for pages).
function zoomFactor(setting, size, view) {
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
function zoomStep(factor, direction) {
  if (direction > 0) {
    for (var i = 0; i < ZOOM_STEPS.length; i += 1) if (ZOOM_STEPS[i] > factor + 1e-6) return ZOOM_STEPS[i];
    return Math.max(factor, ZOOM_STEPS[ZOOM_STEPS.length - 1]);
  }
  for (var j = ZOOM_STEPS.length - 1; j >= 0; j -= 1) if (ZOOM_STEPS[j] < factor - 1e-6) return ZOOM_STEPS[j];
  return Math.min(factor, ZOOM_STEPS[0]);
}

// Returns the index of the page at `y` in `tops` (the pages' tops in order).
function pageIndexAt(tops, y) {
  var low = 0;
  var high = tops.length - 1;
  while (low < high) {
    var middle = (low + high + 1) >> 1;
    if (tops[middle] <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

function toolbarHeight() {
  var toolbar = document.getElementById('toolbar');
  return toolbar ? toolbar.getBoundingClientRect().height : 0;
}

// The room for pages: the window less the toolbar and the open sidebar.
function viewRoom(viewer) {
  var area = viewer.area.getBoundingClientRect();
  return { width: area.width, height: window.innerHeight - toolbarHeight() };
}

// Sizes the page's box for `factor` and centres it in a room `room` pixels
// wide, on a whole pixel, where the copy is drawn as the browser draws a file.
function setPageSize(page, factor, room) {
  var width = page.width * factor;
  page.box.style.width = width + 'px';
  page.box.style.height = page.height * factor + 'px';
  page.box.style.marginLeft = Math.max(0, Math.floor((room - width) / 2)) + 'px';
  page.host.style.transform = factor === 1 ? '' : 'scale(' + factor + ')';
}

function measureTops(viewer) {
  var scroll = window.scrollY;
  viewer.tops = viewer.pages.map(function (page) { return page.box.getBoundingClientRect().top + scroll; });
  viewer.heights = viewer.pages.map(function (page) { return page.height * viewer.zoom; });
}

// Scrolls so that page k's top is just below the toolbar, `into` of its
// height further down (0 to 1).
function scrollToPage(viewer, k, into) {
  var page = viewer.pages[k - 1];
  var top = viewer.tops[k - 1] + (into || 0) * page.box.getBoundingClientRect().height;
  window.scrollTo(window.scrollX, top - toolbarHeight() - (into ? 0 : PAGE_GAP));
}

// Returns a function that calls `action` at once, then at most once every
// `interval` ms: calls that come sooner are carried out together at the end
// of the interval.
function throttled(action, interval) {
  var waiting = false;
  var missed = false;
  function run() {
    action();
    waiting = true;
    setTimeout(function () {
      waiting = false;
      if (missed) {
        missed = false;
        run();
      }
    }, interval);
  }
  return function () {
    if (waiting) missed = true;
    else run();
  };
}

// The address follows the reader once the scrolling rests for this long.
var ADDRESS_PAUSE = 250;

// Puts the current page and zoom into the address: `now` after a move to a
// page or a zoom, else once the scrolling rests.
function updateAddress(viewer, now) {
  clearTimeout(viewer.addressTimer);
  var write = function () {
    var fragment = formatFragment(viewer.current, viewer.zoomSetting);
    if (location.hash === fragment) return;
    try {
      history.replaceState(null, '', fragment);
    } catch (refused) {
      // A browser that keeps a file's address as it is: the page goes on.
    }
  };
  if (now) write();
  else viewer.addressTimer = setTimeout(write, ADDRESS_PAUSE);
}

function setCurrent(viewer, k) {
  if (k === viewer.current) return;
  viewer.current = k;
  viewer.events.dispatchEvent(new CustomEvent('pagechange', { detail: k }));
  updateAddress(viewer, false);
}

// Returns the number of the page that shows the largest part of itself in
// the view from `top` to `bottom`, the first of those that show as much.
function mostVisiblePage(tops, heights, top, bottom) {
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

// Finds the current page from the scroll position: the page pinned by the
// last move to a page while it is in view, else the page most in view.
function followScroll(viewer) {
  if (viewer.pages.length === 0) return;
  var top = window.scrollY + toolbarHeight();
  var bottom = window.scrollY + window.innerHeight;
  var heights = viewer.heights;
  if (viewer.pinned !== null) {
    var pinnedTop = viewer.tops[viewer.pinned - 1];
    if (pinnedTop + heights[viewer.pinned - 1] > top && pinnedTop < bottom) {
      setCurrent(viewer, viewer.pinned);
      return;
    }
    viewer.pinned = null;
  }
  setCurrent(viewer, mostVisiblePage(viewer.tops, heights, top, bottom));
}

// Shows page k (clamped to the pages there are) at the top of the view.
function goToPage(viewer, k) {
  if (viewer.pages.length === 0) return;
  k = Math.max(1, Math.min(viewer.pages.length, Math.round(k) || 1));
  viewer.pinned = k;
  scrollToPage(viewer, k, 0);
  setCurrent(viewer, k);
  followScroll(viewer);
  updateAddress(viewer, true);
}

// Sets the zoom to `setting` (a mode or a percentage), keeping the current
// page where it is in the view.
function setZoom(viewer, setting) {
  if (viewer.pages.length === 0) return;
  var k = viewer.current;
  var box = viewer.pages[k - 1].box.getBoundingClientRect();
  var into = box.height > 0 ? (toolbarHeight() - box.top) / box.height : 0;
  var factor = zoomFactor(setting, viewer.pages[k - 1], viewRoom(viewer));
  viewer.zoomSetting = setting;
  viewer.zoom = factor;
  var room = viewer.area.clientWidth;
  viewer.pages.forEach(function (page) { setPageSize(page, factor, room); });
  viewer.area.classList.toggle('actual-size', factor === 1);
  measureTops(viewer);
  scrollToPage(viewer, k, Math.max(0, into));
  viewer.events.dispatchEvent(new CustomEvent('zoomchange', { detail: factor }));
  followScroll(viewer);
  updateAddress(viewer, true);
}

// Steps the zoom in (+1) or out (-1).
function stepZoom(viewer, direction) {
  var factor = zoomStep(viewer.zoom, direction);
  setZoom(viewer, String(Math.round(factor * 100)));
}

// Follows the address's fragment: its page and its zoom.
function followFragment(viewer) {
  var wanted = parseFragment(location.hash);
  if (wanted.zoom !== null && wanted.zoom !== viewer.zoomSetting) setZoom(viewer, wanted.zoom);
  if (wanted.page !== null) goToPage(viewer, wanted.page);
}

// Lays the pages out at the zoom the address asks for (else automatic) and
// keeps the current page and the address in step with the scrolling.
function startLayout(viewer) {
  var wanted = parseFragment(location.hash);
  viewer.current = 1;
  viewer.pinned = null;
  viewer.zoomSetting = wanted.zoom || 'auto';
  viewer.zoom = 1;
  viewer.tops = [];
  viewer.heights = [];
  setZoom(viewer, viewer.zoomSetting);
  if (wanted.page !== null) goToPage(viewer, wanted.page);
  var pending = false;
  window.addEventListener('scroll', function () {
    if (pending) return;
    pending = true;
    requestAnimationFrame(function () {
      pending = false;
      followScroll(viewer);
    });
  });
  ['wheel', 'touchmove', 'mousedown'].forEach(function (type) {
    window.addEventListener(type, function () { viewer.pinned = null; }, { passive: true });
  });
  window.addEventListener('resize', function () { setZoom(viewer, viewer.zoomSetting); });
  window.addEventListener('hashchange', function () { followFragment(viewer); });
}

if (typeof module === 'object') {
  module.exports = {
    parseFragment: parseFragment, formatFragment: formatFragment, zoomFactor: zoomFactor,
    zoomStep: zoomStep, pageIndexAt: pageIndexAt, mostVisiblePage: mostVisiblePage,
    throttled: throttled,
  };
}
