// Find: the drawing's text searched across all pages without making their
// copies; the pages that hold a match, the next and previous match, and the
// match marked on its page once the page's copy is there.

// Returns, for each page, its text folded for finding, read from the text of
// its page group: the content of its <text> elements, one piece each.
function pageTexts(viewer) {
  var drawing = viewer.drawing;
  var groupOf = new Map();
  drawing.groups.forEach(function (group) { groupOf.set(group.id, group); });
  return viewer.pages.map(function (page) {
    var group = viewer.pages.length === 1 && drawing.groups.length === 0 ? null : groupOf.get('page' + page.k);
    if (group === undefined) return '';
    var markup = group === null ? drawing.text : drawing.text.slice(group.start, group.end);
    return foldPieces(textContents(markup)).text;
  });
}

// Returns every match of the folded query as {page, index}: its page's
// number and its place among the matches on that page.
function findMatches(texts, query) {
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

// Marks the match on its page: boxes over the match's text, placed in the
// page's box so that they follow the zoom until the next redraw.
function markMatch(viewer, page, query, index) {
  clearMarks(viewer);
  var root = page.host.shadowRoot && page.host.shadowRoot.querySelector('svg');
  if (!root) return null;
  var range = matchRange(textElementsOf(root, page.k, viewer.drawing.groups.length === 0), query, index);
  if (range === null) return null;
  var origin = page.box.getBoundingClientRect();
  var rects = Array.prototype.filter.call(range.getClientRects(), function (rect) { return rect.width > 0; });
  if (rects.length === 0) rects = [range.getBoundingClientRect()];
  // WebKit puts a range in SVG text at the top of the drawing: the match then
  // takes the height of the element that holds its text.
  var line = range.startContainer.parentNode.getBoundingClientRect();
  rects = rects.map(function (rect) {
    if (rect.top >= line.top - 1 && rect.bottom <= line.bottom + 1) return rect;
    return { left: rect.left, width: rect.width, top: line.top, height: line.height };
  });
  var first = null;
  rects.forEach(function (rect) {
    var mark = element('div', { class: 'find-match' });
    mark.style.left = rect.left - origin.left - 2 + 'px';
    mark.style.top = rect.top - origin.top - 2 + 'px';
    mark.style.width = rect.width + 4 + 'px';
    mark.style.height = rect.height + 4 + 'px';
    page.box.append(mark);
    if (first === null) first = mark;
  });
  return first;
}

function clearMarks(viewer) {
  viewer.area.querySelectorAll('.find-match').forEach(function (mark) { mark.remove(); });
}

// Returns the find bar, wired to the viewer.
function makeFindBar(viewer) {
  var words = viewer.words;
  var field = element('input', {
    id: 'findInput', type: 'search', 'aria-label': words.findField, placeholder: words.findField,
    autocomplete: 'off',
  });
  var count = element('span', { id: 'findResultsCount', role: 'status', 'aria-live': 'polite' });
  var bar = element('div', { id: 'findbar', role: 'search', hidden: '' }, [
    field,
    button('findPrevious', words.findPrevious), button('findNext', words.findNext), count,
    button('findClose', words.findClose),
  ]);
  var texts = null;
  var state = { query: '', matches: [], current: -1 };

  function show() {
    if (state.current < 0) {
      clearMarks(viewer);
      count.textContent = state.query === '' ? '' : words.noMatch;
      return;
    }
    var match = state.matches[state.current];
    count.textContent = fill(words.matchOf, state.current + 1, state.matches.length);
    var page = viewer.pages[match.page - 1];
    if (viewer.current !== match.page || !page.copy) goToPage(viewer, match.page);
    if (!page.copy) makeCopy(viewer, page, true);
    var mark = markMatch(viewer, page, state.query, match.index);
    if (mark !== null) {
      var box = mark.getBoundingClientRect();
      if (box.top < 0 || box.bottom > window.innerHeight) {
        window.scrollBy(0, box.top - window.innerHeight / 2);
      }
    }
  }
  function search() {
    if (texts === null) texts = pageTexts(viewer);
    state.query = foldQuery(field.value);
    state.matches = findMatches(texts, state.query);
    var after = state.matches.findIndex(function (match) { return match.page >= viewer.current; });
    state.current = state.matches.length === 0 ? -1 : Math.max(0, after);
    show();
  }
  function step(direction) {
    if (state.query !== foldQuery(field.value)) search();
    if (state.matches.length === 0) return;
    state.current = (state.current + direction + state.matches.length) % state.matches.length;
    show();
  }
  function close() {
    bar.hidden = true;
    document.body.classList.remove('finding');
    clearMarks(viewer);
  }
  field.addEventListener('input', search);
  field.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') {
      event.preventDefault();
      step(event.shiftKey ? -1 : 1);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      close();
    }
  });
  bar.querySelector('#findPrevious').addEventListener('click', function () { step(-1); });
  bar.querySelector('#findNext').addEventListener('click', function () { step(1); });
  bar.querySelector('#findClose').addEventListener('click', close);
  viewer.events.addEventListener('zoomchange', function () {
    if (bar.hidden || state.current < 0) return;
    var match = state.matches[state.current];
    markMatch(viewer, viewer.pages[match.page - 1], state.query, match.index);
  });
  viewer.find = {
    open: function () {
      bar.hidden = false;
      document.body.classList.add('finding');
      field.focus();
      field.select();
    },
  };
  return bar;
}
