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
// The outline's entries are links to "#pageN", so that a reader may copy
// them, but a click (or Enter) on one asks the layout for the page by
// gotopage, as every move to a page does, and leaves the address to the
// layout.
//
// createSidebar({bus, words, source, outline, views, pictures, queue}) ->
//   {element, pagesHeading, start()}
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

// The outline's links to pages.
var OUTLINE_LINKS = '#outline a[href^="#page"]';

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

// Returns the list of the outline's rows (outlineRows), nested as the rows
// say: each entry's children in a list inside its item.
function outlineList(rows) {
  var top = element('ul');
  var lists = [top];
  var last = null;
  rows.forEach(function (row) {
    while (lists.length - 1 > row.depth) lists.pop();
    if (lists.length - 1 < row.depth) {
      var children = element('ul');
      last.append(children);
      lists.push(children);
    }
    last = element('li', {}, [element('a', { href: '#page' + row.page }, ['[' + row.page + '] ' + row.title])]);
    lists[lists.length - 1].append(last);
  });
  return top;
}

// Returns the page that the outline's link to "#pageN" names.
function pageOfLink(link) {
  return Number(link.getAttribute('href').slice('#page'.length));
}

// Returns whether the click is a plain one (or Enter): not one that asks the
// browser to open the link elsewhere.
function isPlainClick(event) {
  return event.button === 0 && !event.ctrlKey && !event.metaKey && !event.shiftKey && !event.altKey;
}

// Returns the tab `id` that shows the view `view`.
function tab(id, label, view, selected) {
  return element('button', {
    id: id, type: 'button', role: 'tab', 'aria-controls': view, 'aria-selected': String(selected),
  }, [label]);
}

// Returns the panel: the tabs, the outline's view and the thumbnails' view,
// empty and hidden.
function panel(parts) {
  var words = parts.words;
  return element('nav', { id: 'sidebar', 'aria-label': words.outline }, [
    element('div', { class: 'panel-tabs', role: 'tablist', 'aria-label': words.panelViews }, [
      tab('outlineTab', words.outline, 'outlineView', true),
      tab('thumbnailsTab', words.thumbnails, 'thumbnailView', false),
    ]),
    outlineView(parts),
    element('div', { id: 'thumbnailView', role: 'tabpanel', 'aria-labelledby': 'thumbnailsTab', hidden: '' }),
  ]);
}

// Returns the outline's view: the notice, then the source's path and its
// table of contents, or the page numbers when the pages have no titles.
function outlineView(parts) {
  var view = element('div', { id: 'outlineView', role: 'tabpanel', 'aria-labelledby': 'outlineTab' }, [
    element('p', { class: 'notice' }, [FIXED_TEXTS.notice]),
  ]);
  var outline = element('div', { id: 'outline' });
  if (parts.outline === null) {
    view.append(element('h4', { class: 'page-bar' }, [FIXED_TEXTS.pageBar]));
    outline.classList.add('page-numbers');
    parts.views.forEach(function (view) {
      outline.append(element('a', { href: '#page' + view.k }, ['[' + view.k + ']']));
    });
  } else {
    view.append(element('h3', {}, [parts.source]), element('h4', {}, [FIXED_TEXTS.tableOfContents]));
    outline.append(outlineList(parts.outline));
  }
  view.append(outline);
  return view;
}

export function createSidebar(parts) {
  var bus = parts.bus;
  var sidebar = panel(parts);
  var links = new Map();
  Array.prototype.forEach.call(sidebar.querySelectorAll(OUTLINE_LINKS), function (link) {
    var k = pageOfLink(link);
    if (!links.has(k)) links.set(k, link);
  });
  var marked = null;
  var current = 1;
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
        views: parts.views, pictures: parts.pictures, queue: parts.queue, scroller: sidebar, kept: PANEL_KEPT,
        words: parts.words, choose: function (k) { bus.dispatch('gotopage', { page: k }); },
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
  // An entry goes to its page; over the pages, the panel closes after a
  // choice, or a touch elsewhere than on it and the toolbar.
  sidebar.addEventListener('click', function (event) {
    var link = event.target.closest('a[href]');
    if (link === null) return;
    if (link.matches(OUTLINE_LINKS) && isPlainClick(event)) {
      event.preventDefault();
      bus.dispatch('gotopage', { page: pageOfLink(link) });
    }
    if (isPanelOverPages()) setOpen(false);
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
