// The sidebar: the table of contents beside the pages, or the page numbers
// when the pages have no titles; the current page's entry is marked. It can
// be hidden, and is open when the window has room for it.

var SIDEBAR_ROOM = 900;

// Writes the drawing's own page titles into the table of contents, which
// holds them as raw bytes, when it has one link per titled outline entry.
function readTitles(outline) {
  var links = document.querySelectorAll('#outline li > a[href^="#page"]');
  var entries = outline.getElementsByTagNameNS('*', 'page');
  var titles = [];
  for (var i = 0; i < entries.length; i += 1) {
    if (entries[i].hasAttribute('title')) titles.push(entries[i].getAttribute('title'));
  }
  if (links.length === 0 || links.length !== titles.length) return;
  for (var k = 0; k < links.length; k += 1) {
    var title = titles[k] === 'New Page' ? '' : titles[k];
    links[k].textContent = '[' + (k + 1) + '] ' + title;
  }
}

// Returns the sidebar: what the document holds before its pages (the notice,
// the heading and the table of contents, or the page links), moved into it.
// The heading of the pages goes to the pages.
function makeSidebar(viewer, before) {
  var sidebar = element('nav', { id: 'sidebar', 'aria-label': viewer.words.outline });
  var outline = element('div', { id: 'outline' });
  before.forEach(function (node) {
    if (node.nodeType === Node.TEXT_NODE) {
      if (node.data.trim() !== '') sidebar.append(element('h4', { class: 'page-bar' }, [node.data.trim()]));
      node.remove();
    } else if (node.nodeName === 'BR') {
      node.remove();
    } else if (node.nodeName === 'A') {
      outline.classList.add('page-numbers');
      outline.append(node);
    } else if (node.nodeName === 'UL') {
      outline.append(node);
    } else if (node.nodeName === 'H4' && outline.firstChild !== null) {
      node.classList.add('pages-heading');
      viewer.area.prepend(node);
    } else if (node.nodeType === Node.ELEMENT_NODE) {
      sidebar.append(node);
    } else {
      node.remove();
    }
  });
  if (outline.firstChild === null) {
    outline.classList.add('page-numbers');
    viewer.pages.forEach(function (page) {
      outline.append(element('a', { href: '#page' + page.k }, ['[' + page.k + ']']));
    });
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
