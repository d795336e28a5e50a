// Tiles of pages, as the side panel's thumbnails and the page grid show
// them: one button per page, its picture's place shaped as the page, so that
// the list stands as tall as it will once every picture is in. The drawing
// queue (drawing_queue.js) says when a tile's picture (page_pictures.js) is
// made and when it is given back: only near the view of the list's
// scroller, and no more than `kept` at a time. A tile's data-picture
// attribute says "shown" once its picture has loaded, "none" when its page
// gets none (it shows the page's number alone). Each tile is named as its
// page is ("Page 3 of 40, title"). The list is one Tab stop: the current
// page's tile, or the one the focus was last on; the arrow keys, Home and
// End move the focus among the tiles, Enter and Space choose.
//
// createTiles({views, pictures, queue, scroller, kept, words, choose}) ->
//   {element, mark(k), reveal(k), focus(k)}
//   element is the list, to be put inside `scroller` before any other call;
//   choose(k) is called when the reader chooses page k's tile; mark(k) marks
//   page k's tile as the current one; reveal(k) scrolls it into the view
//   (below the scroller's scroll-padding-top); focus(k) gives it the focus.

import { element } from './dom.js';
import { pageLabel } from './strings.js';

// How far beyond the scroller's view a tile is near: half a view each way.
var NEAR_MARGIN = '50% 0px';

// The keys that move the focus among tiles in rows of `columns`: how far.
function keySteps(columns) {
  return { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns };
}

// Returns the page whose tile `key` moves the focus to from page k's, of
// `count` pages in rows of `columns`: the tile beside, above or below, the
// first (Home) or the last (End); a move past either end stays at that end.
// Null for a key that moves nothing.
export function tileAfterKey(key, k, count, columns) {
  if (key === 'Home') return 1;
  if (key === 'End') return count;
  var steps = keySteps(columns);
  if (!Object.prototype.hasOwnProperty.call(steps, key)) return null;
  return Math.max(1, Math.min(count, k + steps[key]));
}

function makeTile(view, count, words) {
  var place = element('span', { class: 'tile-picture' });
  place.style.aspectRatio = view.width + ' / ' + view.height;
  var label = pageLabel(words, view.k, count, view.title);
  return element('button', {
    type: 'button', class: 'tile', 'data-page': String(view.k), title: label, 'aria-label': label, tabindex: '-1',
  }, [place, element('span', { class: 'tile-number', 'aria-hidden': 'true' }, [String(view.k)])]);
}

// Returns how many of `tiles` stand in the first row.
function columnsOf(tiles) {
  var top = tiles[0].offsetTop;
  var count = 1;
  while (count < tiles.length && tiles[count].offsetTop === top) count += 1;
  return count;
}

export function createTiles(parts) {
  var views = parts.views;
  var tiles = views.map(function (view) { return makeTile(view, views.length, parts.words); });
  var list = element('div', { class: 'tiles' }, tiles);
  var marked = null;
  var stop = tiles[0] || null;
  if (stop !== null) stop.tabIndex = 0;

  // Makes `tile` the list's one Tab stop.
  function setStop(tile) {
    if (tile === stop) return;
    stop.tabIndex = -1;
    stop = tile;
    stop.tabIndex = 0;
  }

  function reveal(k) {
    var box = tiles[k - 1].getBoundingClientRect();
    var view = parts.scroller.getBoundingClientRect();
    var top = view.top + (parseFloat(getComputedStyle(parts.scroller).scrollPaddingTop) || 0);
    if (box.top < top || box.bottom > view.bottom) {
      parts.scroller.scrollTop += box.top - top - (view.bottom - top - box.height) / 2;
    }
  }

  function focus(k) {
    setStop(tiles[k - 1]);
    tiles[k - 1].focus({ preventScroll: true });
  }

  function draw(index) {
    var tile = tiles[index];
    var place = tile.firstChild;
    var picture = parts.pictures.make(views[index], function () {
      if (place.firstChild === picture) tile.setAttribute('data-picture', 'shown');
    });
    if (picture === null) tile.setAttribute('data-picture', 'none');
    else place.replaceChildren(picture);
  }

  function release(index) {
    tiles[index].firstChild.replaceChildren();
    tiles[index].removeAttribute('data-picture');
  }

  var lane = parts.queue.lane({
    pages: false, scroller: parts.scroller, margin: NEAR_MARGIN, bound: function () { return parts.kept; },
  });
  tiles.forEach(function (tile, index) {
    lane.add(tile, { make: function () { draw(index); }, release: function () { release(index); } });
  });

  list.addEventListener('click', function (event) {
    var tile = event.target.closest('.tile');
    if (tile !== null) parts.choose(Number(tile.getAttribute('data-page')));
  });
  // The keys that move the focus go no further: the viewer's own would move
  // the pages behind.
  list.addEventListener('keydown', function (event) {
    var tile = event.target.closest('.tile');
    if (tile === null || event.altKey || event.ctrlKey || event.metaKey) return;
    var next = tileAfterKey(event.key, Number(tile.getAttribute('data-page')), tiles.length, columnsOf(tiles));
    if (next === null) return;
    event.preventDefault();
    event.stopPropagation();
    reveal(next);
    focus(next);
  });

  return {
    element: list,
    mark: function (k) {
      if (marked !== null) marked.removeAttribute('aria-current');
      marked = tiles[k - 1] || null;
      if (marked === null) return;
      marked.setAttribute('aria-current', 'page');
      if (!list.contains(document.activeElement)) setStop(marked);
    },
    reveal: reveal,
    focus: focus,
  };
}
