// The sidebar: the table of contents beside the pages, or the page numbers
// when the pages have no titles; the current page's entry is marked. It can
// be hidden, and is open when the window has room for it.

var SIDEBAR_ROOM = 900;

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

// Returns the sidebar: the notice, then the source's path and its table of
// contents, or the page numbers when the pages have no titles. The heading
// of the pages goes to the pages.
function makeSidebar(viewer) {
  var sidebar = element('nav', { id: 'sidebar', 'aria-label': viewer.words.outline }, [
    element('p', { class: 'notice' }, [FIXED_TEXTS.notice]),
  ]);
  var outline = element('div', { id: 'outline' });
  if (viewer.outline === null) {
    sidebar.append(element('h4', { class: 'page-bar' }, [FIXED_TEXTS.pageBar]));
    outline.classList.add('page-numbers');
    viewer.pages.forEach(function (page) {
      outline.append(element('a', { href: '#page' + page.k }, ['[' + page.k + ']']));
    });
  } else {
    sidebar.append(element('h3', {}, [viewer.source]), element('h4', {}, [FIXED_TEXTS.tableOfContents]));
    outline.append(outlineList(viewer.outline));
    viewer.area.prepend(element('h4', { class: 'pages-heading' }, [FIXED_TEXTS.contents]));
  }
  sidebar.append(outline);
  return sidebar;
}

// While the reader scrolls, the current entry is marked at most this often:
// each mark repaints the panel.
var MARK_INTERVAL = 200;

// Marks the current page's entry and keeps it in the sidebar's view.
function markCurrent(viewer) {
  var marks = viewer.outlineMarks;
  if (marks.marked !== null) marks.marked.removeAttribute('aria-current');
  var link = marks.links.get(viewer.current) || null;
  marks.marked = link;
  if (link === null) return;
  link.setAttribute('aria-current', 'page');
  var panel = viewer.sidebarElement;
  if (!document.body.classList.contains('sidebar-open')) return;
  var top = link.offsetTop;
  if (top < panel.scrollTop || top + link.offsetHeight > panel.scrollTop + panel.clientHeight) {
    panel.scrollTop = top - panel.clientHeight / 3;
  }
}

function setUpSidebar(viewer) {
  function setOpen(open) {
    document.body.classList.toggle('sidebar-open', open);
    var toggle = document.getElementById('sidebarToggle');
    if (toggle) toggle.setAttribute('aria-expanded', String(open));
    setZoom(viewer, viewer.zoomSetting);
  }
  viewer.sidebar = {
    toggle: function () { setOpen(!document.body.classList.contains('sidebar-open')); },
  };
  document.body.classList.toggle('sidebar-open', window.innerWidth >= SIDEBAR_ROOM);
  var links = new Map();
  Array.prototype.forEach.call(viewer.sidebarElement.querySelectorAll('#outline a[href^="#page"]'), function (link) {
    var k = Number(link.getAttribute('href').slice('#page'.length));
    if (!links.has(k)) links.set(k, link);
  });
  viewer.outlineMarks = { links: links, marked: null };
  viewer.events.addEventListener('pagechange', throttled(function () { markCurrent(viewer); }, MARK_INTERVAL));
}
