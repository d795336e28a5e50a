// The sidebar beside the pages, in two views that two tabs switch between
// (the arrow keys, Home and End move along the tabs, one Tab stop): the
// outline (the source's file name and the table of contents, or the page
// numbers when the pages have no titles) and the thumbnails, a tile per page
// (page_tiles.js), made the first time that view is shown. The current
// page's entry and thumbnail are marked; an entry or a thumbnail goes to its
// page and keeps the focus. It can be hidden, and is open when the window
// has room for it. In a narrow window, or a tablet's, it opens over the
// pages and closes again once an entry is chosen, the focus going to the
// page, or on Escape, the focus going back to its switch. It owns whether it
// is open (the body's class "sidebar-open"), which view it shows and which
// entry is marked.
//
// The outline's entries are links to "#pageN", so that a reader may copy
// them, but a click (or Enter) on one asks the layout for the page by
// gotopage, as every move to a page does, and leaves the address to the
// layout.
//
// createSidebar({bus, words, source, outline, views, pictures, queue}) ->
//   {element, start()}
//   start() opens the panel when the window has room and says so.
//   Hears togglesidebar and pagechange; raises sidebarchange, gotopage,
//   focuspage and returnfocus.

import { closeOnEscape, element, isPanelOverPages } from './dom.js';
import { pageLabel } from './strings.js';
import { createTiles } from './page_tiles.js';

var SIDEBAR_ROOM = 900;

// While the reader scrolls, the current entry is marked at most this often:
// each mark repaints the panel.
var MARK_INTERVAL = 200;

// How many thumbnails the panel holds: a few screens of them.
var PANEL_KEPT = 40;

// Returns a function that calls `action` at once, then at most once every
// `interval` ms: calls that come sooner are carried out together at the end
// of the interval.
export function throttled(action, interval) {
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

// The deepest level of the outline's list: deeper entries are shown there,
// in their order.
export var OUTLINE_LEVELS = 12;

// Returns the level at which each of the outline's rows (outlineRows) is
// shown, 0 at the top: the number of rows before it that hold it (those of
// a smaller depth, each within the one before), but no deeper than
// OUTLINE_LEVELS allow.
export function outlineLevels(rows) {
  var holders = [];
  return rows.map(function (row) {
    while (holders.length !== 0 && holders[holders.length - 1] >= row.depth) holders.pop();
    var level = Math.min(holders.length, OUTLINE_LEVELS - 1);
    holders.push(row.depth);
    return level;
  });
}

// How many entries of the outline are made at once; the rest follow a batch
// per task, so that a long outline holds up neither the first screen nor
// the reader.
var OUTLINE_BATCH = 2000;

// Returns the list of the outline's rows, nested as outlineLevels says: each
// entry's children in a list inside its item. Built without recursion, the
// first OUTLINE_BATCH entries at once; calls added(link) for each entry's
// link as it is made, and more() after each later batch.
function outlineList(rows, added, more) {
  var top = element('ul');
  var lists = [top];
  var last = null;
  var levels = outlineLevels(rows);
  var next = 0;
  function build() {
    for (var end = Math.min(rows.length, next + OUTLINE_BATCH); next < end; next += 1) {
      var row = rows[next];
      while (lists.length - 1 > levels[next]) lists.pop();
      if (lists.length - 1 < levels[next]) {
        var children = element('ul');
        last.append(children);
        lists.push(children);
      }
      var link = element('a', { href: '#page' + row.page }, ['[' + row.page + '] ' + row.title]);
      last = element('li', {}, [link]);
      lists[lists.length - 1].append(last);
      added(link);
    }
    if (next < rows.length) setTimeout(function () { build(); more(); }, 0);
  }
  build();
  return top;
}

// Returns the tab `id` that shows the view `view`.
function tab(id, label, view, selected) {
  return element('button', {
    id: id, type: 'button', role: 'tab', 'aria-controls': view, 'aria-selected': String(selected),
    tabindex: selected ? '0' : '-1',
  }, [label]);
}

// The keys that move along a row of tabs, and where to: a step, or an end.
var TAB_KEYS = { ArrowLeft: -1, ArrowRight: 1, Home: -Infinity, End: Infinity };

// Returns the index of the tab that `key` moves to from tab `index` of
// `count`, round from either end; null for a key that moves nothing.
export function tabAfterKey(key, index, count) {
  if (!Object.prototype.hasOwnProperty.call(TAB_KEYS, key)) return null;
  var step = TAB_KEYS[key];
  if (step === -Infinity) return 0;
  if (step === Infinity) return count - 1;
  return (index + step + count) % count;
}

// Returns the panel: the tabs, the outline's view and the thumbnails' view,
// empty and hidden; added(link) and more() as outlineList's.
function panel(parts, added, more) {
  var words = parts.words;
  return element('nav', { id: 'sidebar', 'aria-label': words.panel }, [
    element('div', { class: 'panel-tabs', role: 'tablist', 'aria-label': words.panelViews }, [
      tab('outlineTab', words.outline, 'outlineView', true),
      tab('thumbnailsTab', words.thumbnails, 'thumbnailView', false),
    ]),
    outlineView(parts, added, more),
    element('div', { id: 'thumbnailView', role: 'tabpanel', 'aria-labelledby': 'thumbnailsTab', hidden: '' }),
  ]);
}

// Returns the outline's view: the source's path and its table of contents,
// or the page numbers when the pages have no titles; added(link) and more()
// as outlineList's.
function outlineView(parts, added, more) {
  var view = element('div', { id: 'outlineView', role: 'tabpanel', 'aria-labelledby': 'outlineTab' });
  var outline = element('div', { id: 'outline' });
  if (parts.outline === null) {
    view.append(element('h2', { class: 'page-bar' }, [parts.words.pageNumbers]));
    outline.classList.add('page-numbers');
    parts.views.forEach(function (page) {
      var label = pageLabel(parts.words, page.k, parts.views.length, '');
      var link = element('a', { href: '#page' + page.k, 'aria-label': label }, ['[' + page.k + ']']);
      outline.append(link);
      added(link);
    });
  } else {
    view.append(element('p', { class: 'source-path' }, [parts.source]),
      element('h2', {}, [parts.words.tableOfContents]));
    outline.append(outlineList(parts.outline, added, more));
  }
  view.append(outline);
  return view;
}

export function createSidebar(parts) {
  var bus = parts.bus;
  var links = new Map();
  var marked = null;
  var current = 1;
  var sidebar = panel(parts, function (link) {
    var k = Number(link.getAttribute('href').slice('#page'.length));
    if (!links.has(k)) links.set(k, link);
  }, function () {
    if (marked === null && links.has(current)) markCurrent();
  });
  var thumbnailView = sidebar.querySelector('#thumbnailView');
  var thumbnails = null;
  var tabs = Array.prototype.slice.call(sidebar.querySelectorAll('[role="tab"]'));

  function isOpen() {
    return document.body.classList.contains('sidebar-open');
  }

  function setOpen(open) {
    document.body.classList.toggle('sidebar-open', open);
    bus.dispatch('sidebarchange', { open: open });
  }

  function showsThumbnails() {
    return !thumbnailView.hidden;
  }

  // Shows the thumbnails' view, or the outline's, and makes its tab the
  // panel's Tab stop.
  function showView(wantsThumbnails) {
    if (wantsThumbnails && thumbnails === null) {
      thumbnails = createTiles({
        views: parts.views, pictures: parts.pictures, queue: parts.queue, scroller: sidebar, kept: PANEL_KEPT,
        words: parts.words, choose: function (k) { bus.dispatch('gotopage', { page: k }); },
      });
      thumbnailView.append(thumbnails.element);
    }
    thumbnailView.hidden = !wantsThumbnails;
    sidebar.querySelector('#outlineView').hidden = wantsThumbnails;
    tabs.forEach(function (each) {
      var selected = (each.id === 'thumbnailsTab') === wantsThumbnails;
      each.setAttribute('aria-selected', String(selected));
      each.tabIndex = selected ? 0 : -1;
    });
    sidebar.scrollTop = 0;
    markCurrent();
  }

  // Marks the current page's entry and thumbnail, and keeps the one of the
  // view shown in the panel's view.
  function markCurrent() {
    if (thumbnails !== null) thumbnails.mark(current);
    if (marked !== null) marked.removeAttribute('aria-current');
    marked = links.get(current) || null;
    if (marked !== null) marked.setAttribute('aria-current', 'page');
    if (!isOpen()) return;
    if (showsThumbnails()) {
      thumbnails.reveal(current);
      return;
    }
    if (marked === null) return;
    var top = marked.offsetTop;
    if (top < sidebar.scrollTop || top + marked.offsetHeight > sidebar.scrollTop + sidebar.clientHeight) {
      sidebar.scrollTop = top - sidebar.clientHeight / 3;
    }
  }

  var markSoon = throttled(markCurrent, MARK_INTERVAL);
  bus.on('pagechange', function (details) {
    current = details.page;
    markSoon();
  });
  bus.on('togglesidebar', function () { setOpen(!isOpen()); });
  sidebar.querySelector('#outlineTab').addEventListener('click', function () { showView(false); });
  sidebar.querySelector('#thumbnailsTab').addEventListener('click', function () { showView(true); });
  sidebar.querySelector('[role="tablist"]').addEventListener('keydown', function (event) {
    var next = tabAfterKey(event.key, tabs.indexOf(event.target), tabs.length);
    if (next === null || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    event.stopPropagation();
    tabs[next].focus();
    tabs[next].click();
  });
  // An entry goes to its page by the bus, not the address, so that the
  // focus stays on it; over the pages, the panel closes after a choice and
  // the focus goes to the page. A click with a key held, which opens the
  // link elsewhere, is the browser's.
  sidebar.addEventListener('click', function (event) {
    var link = event.target.closest('#outline a[href^="#page"]');
    if (link === null || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
    event.preventDefault();
    bus.dispatch('gotopage', { page: Number(link.getAttribute('href').slice('#page'.length)) });
    if (isPanelOverPages()) {
      setOpen(false);
      bus.dispatch('focuspage');
    }
  });
  // Over the pages, a touch elsewhere than on it and the toolbar closes it,
  // and so does Escape, the focus going back to the switch.
  document.addEventListener('pointerdown', function (event) {
    if (isOpen() && isPanelOverPages() && event.target.closest('#sidebar, #toolbar') === null) setOpen(false);
  });
  closeOnEscape(sidebar, function () { return isOpen() && isPanelOverPages(); }, function () {
    setOpen(false);
    bus.dispatch('returnfocus', { control: 'sidebarToggle' });
  });
  return {
    element: sidebar,
    start: function () { setOpen(window.innerWidth >= SIDEBAR_ROOM); },
  };
}
