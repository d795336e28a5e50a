// The page grid: every page as a tile (page_tiles.js) over the pages, as many
// to a screen as fit. Choosing a tile closes the grid and goes to its page;
// the arrow keys, Home and End move among the tiles; Escape closes it. It is
// built the first time it opens, and while it is open the viewer's keys leave
// the pages behind it alone. It owns whether it is open (its hidden
// attribute).
//
// createPageGrid({bus, words, views, pictures, queue}) -> the grid's element
//   hears togglegrid and pagechange; raises gotopage and gridchange.

import { element } from './dom.js';
import { createTiles, tileAfterKey } from './page_tiles.js';

// How many pictures the grid holds: more than two screens of tiles.
var GRID_KEPT = 160;

// The key that keys.js turns into togglegrid, let through to it.
var GRID_KEY = 'g';

export function createPageGrid(parts) {
  var bus = parts.bus;
  var grid = element('div', { id: 'pageGrid', role: 'dialog', 'aria-label': parts.words.grid, hidden: '' });
  var tiles = null;
  var current = 1;
  var focusBefore = null;

  function isOpen() {
    return !grid.hidden;
  }

  function setOpen(open) {
    grid.hidden = !open;
    bus.dispatch('gridchange', { open: open });
  }

  function choose(k) {
    close();
    bus.dispatch('gotopage', { page: k });
  }

  function open() {
    if (tiles === null) {
      tiles = createTiles({
        views: parts.views, pictures: parts.pictures, queue: parts.queue, scroller: grid, kept: GRID_KEPT,
        words: parts.words, choose: choose,
      });
      grid.append(tiles.element);
    }
    focusBefore = document.activeElement;
    setOpen(true);
    tiles.mark(current);
    tiles.reveal(current);
    tiles.focus(current);
  }

  // Moves the focus to the tile that `key` leads to; returns whether it did.
  function moveFocus(key) {
    var next = tileAfterKey(key, tiles.focused() || current, parts.views.length, tiles.columns());
    if (next === null) return false;
    tiles.reveal(next);
    tiles.focus(next);
    return true;
  }

  function close() {
    setOpen(false);
    if (focusBefore !== null && typeof focusBefore.focus === 'function') focusBefore.focus({ preventScroll: true });
    focusBefore = null;
  }

  bus.on('togglegrid', function () {
    if (isOpen()) close();
    else open();
  });
  bus.on('pagechange', function (details) {
    current = details.page;
    if (tiles !== null) tiles.mark(current);
  });
  // Ahead of the viewer's keys (keys.js), which would move the pages behind.
  window.addEventListener('keydown', function (event) {
    if (!isOpen() || event.key === GRID_KEY) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      close();
    } else if (!event.ctrlKey && !event.metaKey && !event.altKey && moveFocus(event.key)) {
      event.preventDefault();
    }
    event.stopPropagation();
  }, true);
  return grid;
}
