// The page grid: every page as a tile (page_tiles.js), as many to a screen
// as fit, in a modal dialog over the whole viewer: its heading and close
// button on top, the rest of the viewer inert while it is open. Choosing a
// tile closes the grid, goes to its page and gives the focus to the page;
// the arrow keys, Home and End move among the tiles (one Tab stop); Escape,
// the close button or the key g closes it and gives the focus back to the
// toolbar's grid button. It is built the first time it opens, and while it
// is open the viewer's keys leave the pages behind it alone. It owns
// whether it is open (the dialog's open attribute).
//
// createPageGrid({bus, words, views, pictures, queue}) -> the grid's element
//   hears togglegrid and pagechange; raises gotopage, focuspage, returnfocus
//   and gridchange.

import { button, element } from './dom.js';
import { createTiles } from './page_tiles.js';

// How many pictures the grid holds: more than two screens of tiles.
var GRID_KEPT = 160;

// The key that keys.js turns into togglegrid, let through to it.
var GRID_KEY = 'g';

export function createPageGrid(parts) {
  var bus = parts.bus;
  var words = parts.words;
  var close = button('gridClose', words.close);
  var grid = element('dialog', { id: 'pageGrid', 'aria-labelledby': 'pageGridHeading' }, [
    element('div', { class: 'grid-head' }, [element('h2', { id: 'pageGridHeading' }, [words.grid]), close]),
  ]);
  var tiles = null;
  var current = 1;

  function isOpen() {
    return grid.open;
  }

  // Closes the grid; the focus goes back to the grid's button unless
  // `keepFocus`.
  function hide(keepFocus) {
    if (!isOpen()) return;
    grid.close();
    bus.dispatch('gridchange', { open: false });
    if (!keepFocus) bus.dispatch('returnfocus', { control: 'viewGrid' });
  }

  function choose(k) {
    hide(true);
    bus.dispatch('gotopage', { page: k });
    bus.dispatch('focuspage');
  }

  function show() {
    if (tiles === null) {
      tiles = createTiles({
        views: parts.views, pictures: parts.pictures, queue: parts.queue, scroller: grid, kept: GRID_KEPT,
        words: words, choose: choose,
      });
      grid.append(tiles.element);
    }
    grid.showModal();
    bus.dispatch('gridchange', { open: true });
    tiles.mark(current);
    tiles.reveal(current);
    tiles.focus(current);
  }

  bus.on('togglegrid', function () {
    if (isOpen()) hide(false);
    else show();
  });
  bus.on('pagechange', function (details) {
    current = details.page;
    if (tiles !== null) tiles.mark(current);
  });
  close.addEventListener('click', function () { hide(false); });
  // The browser's own Escape would close the dialog without telling.
  grid.addEventListener('cancel', function (event) {
    event.preventDefault();
    hide(false);
  });
  // Ahead of the viewer's keys (keys.js), which would move the pages
  // behind: Escape closes; the keys inside the grid reach the tiles, and no
  // key but g goes further.
  window.addEventListener('keydown', function (event) {
    if (!isOpen() || event.key === GRID_KEY) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      hide(false);
    } else if (!grid.contains(event.target)) {
      event.stopPropagation();
    }
  }, true);
  grid.addEventListener('keydown', function (event) {
    if (event.key !== GRID_KEY) event.stopPropagation();
  });
  return grid;
}
