// The sidebar beside the pages, in two views that two tabs switch between:
// the outline (the notice, the source's path and the table of contents, or
// the page numbers when the pages have no titles) and the thumbnails, a tile
// per page (page_tiles.js), made the first time that view is shown. The
// current page's entry and thumbnail are marked; a thumbnail goes to its
// page. It can be hidden, and is open when the window has room for it. In a
// narrow window, or a tablet's, it opens over the pages and closes again
// once an entry is chosen. It owns whether it is open (the body's class
// "sidebar-open"), which view it shows and which entry is marked.
//
// createSidebar({bus, words, source, outline, pages, pictures}) -> {element,
//   pagesHeading, start()}
//   pagesHeading is the heading for the pages (null without an outline);
//   start() opens the panel when the window has room and says so.
//   Hears togglesidebar and pagechange; raises sidebarchange and gotopage.

import { element, isPanelOverPages } from './dom.js';
import { FIXED_TEXTS } from './strings.js';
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
  }, [label]);
}

// Returns the panel: the tabs, the outline's view and the thumbnails' view,
// empty and hidden; added(link) and more() as outlineList's.
function panel(parts, added, more) {
  var words = parts.words;
  return element('nav', { id: 'sidebar', 'aria-label': words.outline }, [
    element('div', { class: 'panel-tabs', role: 'tablist', 'aria-label': words.panelViews }, [
      tab('outlineTab', words.outline, 'outlineView', true),
      tab('thumbnailsTab', words.thumbnails, 'thumbnailView', false),
    ]),
    outlineView(parts, added, more),
    element('div', { id: 'thumbnailView', role: 'tabpanel', 'aria-labelledby': 'thumbnailsTab', hidden: '' }),
  ]);
}

// Returns the outline's view: the notice, then the source's path and its
// table of contents, or the page numbers when the pages have no titles;
// added(link) and more() as outlineList's.
function outlineView(parts, added, more) {
  var view = element('div', { id: 'outlineView', role: 'tabpanel', 'aria-labelledby': 'outlineTab' }, [
    element('p', { class: 'notice' }, [FIXED_TEXTS.notice]),
  ]);
  var outline = element('div', { id: 'outline' });
  if (parts.outline === null) {
    view.append(element('h4', { class: 'page-bar' }, [FIXED_TEXTS.pageBar]));
    outline.classList.add('page-numbers');
    parts.pages.forEach(function (page) {
      var link = element('a', { href: '#page' + page.k }, ['[' + page.k + ']']);
      outline.append(link);
      added(link);
    });
  } else {
    view.append(element('h3', {}, [parts.source]), element('h4', {}, [FIXED_TEXTS.tableOfContents]));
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

  // Shows the thumbnails' view, or the outline's.
  function showView(wantsThumbnails) {
    if (wantsThumbnails && thumbnails === null) {
      thumbnails = createTiles({
        pages: parts.pages, pictures: parts.pictures, scroller: sidebar, kept: PANEL_KEPT, words: parts.words,
        choose: function (k) { bus.dispatch('gotopage', { page: k }); },
      });
      thumbnailView.append(thumbnails.element);
    }
    thumbnailView.hidden = !wantsThumbnails;
    sidebar.querySelector('#outlineView').hidden = wantsThumbnails;
    sidebar.querySelector('#thumbnailsTab').setAttribute('aria-selected', String(wantsThumbnails));
    sidebar.querySelector('#outlineTab').setAttribute('aria-selected', String(!wantsThumbnails));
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
  // Over the pages, the panel closes after a choice, or a touch elsewhere
  // than on it and the toolbar.
  sidebar.addEventListener('click', function (event) {
    if (event.target.closest('a[href]') !== null && isPanelOverPages()) setOpen(false);
  });
  document.addEventListener('pointerdown', function (event) {
    if (isOpen() && isPanelOverPages() && event.target.closest('#sidebar, #toolbar') === null) setOpen(false);
  });
  return {
    element: sidebar,
    pagesHeading: parts.outline === null ? null :
      element('h4', { class: 'pages-heading' }, [FIXED_TEXTS.contents]),
    start: function () { setOpen(window.innerWidth >= SIDEBAR_ROOM); },
  };
}
