// Tiles of pages, as the side panel's thumbnails and the page grid show
// them: one button per page, its picture's place shaped as the page, so that
// the list stands as tall as it will once every picture is in. Pictures
// (page_pictures.js) are made only for the tiles that come near the view of
// the list's scroller, one per task, and no more than a set number are held:
// past it, those out of view furthest from the last one made are given back.
// A tile's data-picture attribute says "shown" once its picture has loaded,
// "none" when its page gets none (it shows the page's number alone). Each
// tile is named as its page is ("Page 3 of 40, title"). The list is one Tab
// stop: the current page's tile, or the one the focus was last on; the
// arrow keys, Home and End move the focus among the tiles, Enter and Space
// choose.
//
// createTiles({pages, pictures, scroller, kept, words, choose}) ->
//   {element, mark(k), reveal(k), focus(k)}
//   element is the list, to be put inside `scroller` before any other call;
//   choose(k) is called when the reader chooses page k's tile; mark(k) marks
//   page k's tile as the current one; reveal(k) scrolls it into the view
//   (below the scroller's scroll-padding-top); focus(k) gives it the focus.

import { element } from './dom.js';
import { pageLabel } from './strings.js';

// How far beyond the scroller's view a tile is near: half a view each way.
var NEAR_MARGIN = '50% 0px';

// Returns the indexes, among `held` (the tiles that hold a picture), of those
// to give back so that no more than `kept` are held: the ones that are not
// `near`, furthest from index `centre` first (the first held of equally far
// ones first). Tiles near the view are never among them.
export function picturesToRelease(held, near, centre, kept) {
  var far = held.filter(function (index) { return !near.has(index); });
  far.sort(function (a, b) { return Math.abs(b - centre) - Math.abs(a - centre); });
  return far.slice(0, Math.max(0, held.length - kept));
}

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

function makeTile(page, count, words) {
  var place = element('span', { class: 'tile-picture' });
  place.style.aspectRatio = page.width + ' / ' + page.height;
  var label = pageLabel(words, page.k, count, page.title);
  return element('button', {
    type: 'button', class: 'tile', 'data-page': String(page.k), title: label, 'aria-label': label, tabindex: '-1',
  }, [place, element('span', { class: 'tile-number', 'aria-hidden': 'true' }, [String(page.k)])]);
}

// Returns how many of `tiles` stand in the first row.
function columnsOf(tiles) {
  var top = tiles[0].offsetTop;
  var count = 1;
  while (count < tiles.length && tiles[count].offsetTop === top) count += 1;
  return count;
}

export function createTiles(parts) {
  var pages = parts.pages;
  var tiles = pages.map(function (page) { return makeTile(page, pages.length, parts.words); });
  var list = element('div', { class: 'tiles' }, tiles);
  // The pictures held, by tile index (null for a page that gets none), and
  // the tiles near the view.
  var held = new Map();
  var near = new Set();
  var waiting = [];
  var scheduled = false;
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

  function release(index) {
    held.delete(index);
    tiles[index].firstChild.replaceChildren();
    tiles[index].removeAttribute('data-picture');
  }

  function draw(index) {
    var tile = tiles[index];
    var picture = parts.pictures.make(pages[index], function () {
      if (held.get(index) === picture) tile.setAttribute('data-picture', 'shown');
    });
    held.set(index, picture);
    if (picture === null) tile.setAttribute('data-picture', 'none');
    else tile.firstChild.replaceChildren(picture);
    picturesToRelease(Array.from(held.keys()), near, index, parts.kept).forEach(release);
  }

  function drawNext() {
    scheduled = false;
    while (waiting.length !== 0) {
      var index = waiting.shift();
      if (near.has(index) && !held.has(index)) {
        draw(index);
        break;
      }
    }
    if (waiting.length !== 0) schedule();
  }

  function schedule() {
    if (!scheduled) {
      scheduled = true;
      setTimeout(drawNext, 0);
    }
  }

  // Without an observer the tiles show their numbers alone.
  if (typeof IntersectionObserver === 'function') {
    var indexOf = new Map();
    tiles.forEach(function (tile, index) { indexOf.set(tile, index); });
    var observer = new IntersectionObserver(function (entries) {
      entries.forEach(function (entry) {
        var index = indexOf.get(entry.target);
        if (!entry.isIntersecting) {
          near.delete(index);
          return;
        }
        near.add(index);
        waiting.push(index);
      });
      schedule();
    }, { root: parts.scroller, rootMargin: NEAR_MARGIN });
    tiles.forEach(function (tile) { observer.observe(tile); });
  }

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
