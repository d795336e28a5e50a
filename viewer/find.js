// Find: the drawing's text searched across all pages without making their
// copies; the pages that hold a match, the next and previous match, and the
// match marked on its page once the page's copy is there. This part owns
// the query and its matches, and says where the marks go; the page's view
// (page_view.js) holds them; the find bar (find_bar.js) only asks.
//
// createFindController({bus, drawing, views, copies, currentPage})
//   hears find, findclose and zoomchange; raises findcount, gotopage and
//   scrollintoview; uses the copies' inlineRoot; currentPage() is the
//   layout's current page.

import { foldPieces, foldQuery, matchStarts, textContents } from './find_text.js';

// Returns, for each page, its text folded for finding, read from the text of
// its page group: the content of its <text> elements, one piece each. A page
// that shows a message instead of its copy has none.
function pageTexts(drawing, pages) {
  var groupOf = new Map();
  drawing.groups.forEach(function (group) { if (!groupOf.has(group.id)) groupOf.set(group.id, group); });
  return pages.map(function (page) {
    var group = pages.length === 1 && drawing.groups.length === 0 ? null : groupOf.get('page' + page.k);
    if (group === undefined || drawing.problems[page.k - 1]) return '';
    var markup = group === null ? drawing.text : drawing.text.slice(group.start, group.end);
    return foldPieces(textContents(markup)).text;
  });
}

// Returns every match of the folded query as {page, index}: its page's
// number and its place among the matches on that page.
export function findMatches(texts, query) {
  var matches = [];
  texts.forEach(function (text, i) {
    matchStarts(text, query).forEach(function (start, index) {
      matches.push({ page: i + 1, index: index, start: start });
    });
  });
  return matches;
}

// Returns the top-level <text> elements of page k's group in its copy.
function textElementsOf(root, k, whole) {
  var group = whole ? root : root.querySelector('[id="page' + k + '"]');
  if (group === null) return [];
  return Array.prototype.filter.call(group.querySelectorAll('text'), function (text) {
    return text.parentElement === null || text.parentElement.closest('text') === null;
  });
}

// Returns a range over the index-th match of the folded query among the
// text elements, or null.
function matchRange(texts, query, index) {
  var nodes = texts.map(function (text) {
    var list = [];
    var walker = document.createTreeWalker(text, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) list.push(walker.currentNode);
    return list;
  });
  var folded = foldPieces(nodes.map(function (list) {
    return list.map(function (node) { return node.data; }).join('');
  }));
  var start = matchStarts(folded.text, query)[index];
  if (start === undefined) return null;
  function point(at, after) {
    var place = folded.from[at];
    var offset = place[1] + (after ? 1 : 0);
    var list = nodes[place[0]];
    for (var i = 0; i < list.length; i += 1) {
      if (offset <= list[i].data.length && (after || offset < list[i].data.length)) return [list[i], offset];
      offset -= list[i].data.length;
    }
    return [list[list.length - 1], list[list.length - 1].data.length];
  }
  var range = document.createRange();
  var from = point(start, false);
  var to = point(start + query.length - 1, true);
  range.setStart(from[0], from[1]);
  range.setEnd(to[0], to[1]);
  return range;
}

// Marks the match on its page's view, whose copy's root is `root`: boxes
// over the match's text, in the page's box so that they follow the zoom
// until the next redraw. Returns the first box, or null.
function markMatch(view, root, whole, query, index) {
  if (!root) return null;
  var range = matchRange(textElementsOf(root, view.k, whole), query, index);
  if (range === null) return null;
  var rects = Array.prototype.filter.call(range.getClientRects(), function (rect) { return rect.width > 0; });
  if (rects.length === 0) rects = [range.getBoundingClientRect()];
  // WebKit puts a range in SVG text at the top of the drawing: the match then
  // takes the height of the element that holds its text.
  var line = range.startContainer.parentNode.getBoundingClientRect();
  return view.markMatch(rects.map(function (rect) {
    if (rect.top >= line.top - 1 && rect.bottom <= line.bottom + 1) return rect;
    return { left: rect.left, width: rect.width, top: line.top, height: line.height };
  }));
}

export function createFindController(parts) {
  var bus = parts.bus;
  var drawing = parts.drawing;
  var views = parts.views;
  var texts = null;
  var state = { query: '', matches: [], current: -1, open: false };
  // The view that holds the marks, or null.
  var marked = null;

  function clearMarks() {
    if (marked !== null) marked.clearMarks();
    marked = null;
  }

  function markCurrent() {
    clearMarks();
    var match = state.matches[state.current];
    marked = views[match.page - 1];
    return markMatch(marked, parts.copies.inlineRoot(marked), drawing.groups.length === 0, state.query, match.index);
  }

  function show() {
    bus.dispatch('findcount', { current: state.current, total: state.matches.length, query: state.query });
    if (state.current < 0) {
      clearMarks();
      return;
    }
    var match = state.matches[state.current];
    if (parts.currentPage() !== match.page) bus.dispatch('gotopage', { page: match.page });
    var mark = markCurrent();
    if (mark !== null) bus.dispatch('scrollintoview', { element: mark });
  }

  function search(query) {
    if (texts === null) texts = pageTexts(drawing, views);
    state.query = query;
    state.matches = findMatches(texts, query);
    var currentPage = parts.currentPage();
    var after = state.matches.findIndex(function (match) { return match.page >= currentPage; });
    state.current = state.matches.length === 0 ? -1 : Math.max(0, after);
  }

  bus.on('find', function (details) {
    state.open = true;
    var query = foldQuery(details.query);
    if (details.step === 0 || query !== state.query) search(query);
    if (details.step !== 0 && state.matches.length !== 0) {
      state.current = (state.current + details.step + state.matches.length) % state.matches.length;
    }
    if (details.step === 0 || state.matches.length !== 0) show();
  });
  bus.on('findclose', function () {
    state.open = false;
    clearMarks();
  });
  bus.on('zoomchange', function () {
    if (state.open && state.current >= 0) markCurrent();
  });
}
