// The toolbar, in three groups: on the left the sidebar's switch, the page
// grid's, first, previous, next and last page and the current page as a
// field with the count, then the drawing's file name where there is room;
// in the middle zoom out, the zoom choice and zoom in; on the right find,
// present, the menu's button and the controls other parts add. The menu
// holds print, a link to the page, the spreads (none, odd, even) and the
// rotation. The zoom stands in the middle of the row where the groups on
// either side leave it room. It only raises what the reader asks for and
// shows what the layout tells.
//
// In a narrow window, or wherever the controls would not fit in one row, the
// toolbar is compact: the switch, previous, the page field and next stay, and
// the others move into the menu. A control that
// has the focus keeps it when the window's size moves it between the row and
// the menu (the menu opens for it). A choice in the menu closes it and gives
// the focus to the menu's button, unless the choice took the focus elsewhere.
// The bars and menus that the toolbar's buttons open give the focus back
// through returnfocus: to the button, or to the menu's button while the
// button sits in the closed menu.
//
// createToolbar({bus, words, pageCount, name, extra}) -> {element, start()}
//   shows `name`, the drawing's file name; puts the controls of `extra`
//   (elements made by other parts) after the link's; raises gotopage, zoom,
//   zoomstep, togglesidebar, togglegrid, openfind, togglepresent, print,
//   copylink, spread and rotate; hears pagechange, zoomchange, viewchange,
//   sidebarchange, gridchange and returnfocus; start(), once the toolbar is
//   in the document, makes it compact where it must be, and again whenever
//   the window's size changes.

import { button, closeOnEscape, element, focusElement, isNarrowWindow, isShown } from './dom.js';
import { LARGEST_ZOOM, SMALLEST_ZOOM } from './layout.js';

// The file name shows where it has this many pixels at least.
var NAME_LEAST = 72;

function zoomChoices(words) {
  var choices = [['auto', words.auto], ['page-actual', words.actualSize], ['page-fit', words.pageFit],
    ['page-width', words.pageWidth]];
  [10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 500].forEach(function (percent) {
    choices.push([String(percent), percent + '%']);
  });
  var select = element('select', { id: 'scaleSelect', title: words.zoom, 'aria-label': words.zoom });
  choices.forEach(function (choice) {
    select.append(element('option', { value: choice[0] }, [choice[1]]));
  });
  return select;
}

// Shows the zoom `setting` of `factor` in the zoom choice: its own option,
// or an option of its percentage, there only while no other says it (a
// hidden option would still be read out).
function showZoom(select, custom, setting, factor) {
  var listed = Array.prototype.some.call(select.options, function (option) {
    return option !== custom && option.value === setting;
  });
  if (listed) {
    custom.remove();
    select.value = setting;
    return;
  }
  custom.textContent = Math.round(factor * 100) + '%';
  select.append(custom);
  select.value = 'custom';
}

export function createToolbar(parts) {
  var bus = parts.bus;
  var words = parts.words;
  var count = parts.pageCount;
  var current = 1;
  var number = element('input', {
    id: 'pageNumber', type: 'text', inputmode: 'numeric', size: String(String(count).length + 1),
    value: '1', 'aria-label': words.page, title: words.page, autocomplete: 'off',
  });
  var select = zoomChoices(words);
  var custom = element('option', { value: 'custom', id: 'customScaleOption' });
  var pageGroup = element('span', { class: 'group' }, [
    button('firstPage', words.first), button('previous', words.previous), number,
    element('span', { id: 'numPages' }, [words.of + ' ' + count]),
    button('next', words.next), button('lastPage', words.last),
  ]);
  var zoomGroup = element('span', { class: 'group' }, [button('zoomOut', words.zoomOut), select, button('zoomIn', words.zoomIn)]);
  var toolGroup = element('span', { class: 'group' }, [
    button('viewFind', words.find), button('viewPresent', words.present),
  ]);
  // The controls of other parts last, so that Tab goes from the last into
  // what it opens, which follows the toolbar.
  var extraGroup = element('span', { class: 'group' }, parts.extra || []);
  toolGroup.querySelector('#viewFind').setAttribute('aria-controls', 'findbar');
  var more = button('toolbarMore', words.more);
  more.setAttribute('aria-expanded', 'false');
  more.setAttribute('aria-controls', 'toolbarMenu');
  var viewGroup = element('div', { class: 'menu-section' }, [
    element('div', { class: 'menu-choices' }, [
      button('print', words.print, true), button('copyLink', words.copyLink, true),
    ]),
    element('div', { class: 'menu-choices', role: 'group', 'aria-label': words.spreads }, [
      button('spreadNone', words.spreadNone, true), button('spreadOdd', words.spreadOdd, true),
      button('spreadEven', words.spreadEven, true),
    ]),
    element('div', { class: 'menu-choices', role: 'group', 'aria-label': words.rotation }, [
      button('rotateCounter', words.rotateCounter, true), button('rotateClockwise', words.rotateClockwise, true),
    ]),
  ]);
  viewGroup.querySelector('#copyLink').setAttribute('aria-controls', 'linkbar');
  var menu = element('div', { id: 'toolbarMenu', role: 'group', 'aria-label': words.more, hidden: '' }, [
    element('span', { class: 'group' }), viewGroup,
  ]);
  var name = element('span', { id: 'documentName', title: parts.name, 'aria-hidden': 'true' }, [parts.name]);
  var start = element('div', { class: 'toolbar-start' }, [
    button('sidebarToggle', words.sidebar), button('viewGrid', words.grid), pageGroup, name,
  ]);
  var middle = element('div', { class: 'toolbar-middle' }, [zoomGroup]);
  var end = element('div', { class: 'toolbar-end' }, [toolGroup, more, extraGroup]);
  var toolbar = element('div', { id: 'toolbar', role: 'toolbar', 'aria-label': words.toolbar }, [
    start, middle, end, menu,
  ]);
  function control(id) {
    return toolbar.querySelector('#' + id);
  }
  function openMenu(open) {
    menu.hidden = !open;
    more.setAttribute('aria-expanded', String(open));
  }
  // Closes the menu; the focus left in it goes to the menu's button.
  function closeMenu() {
    var focusInMenu = menu.contains(document.activeElement);
    openMenu(false);
    if (focusInMenu) more.focus();
  }
  // Puts the controls in the toolbar's row, or, when `compact`, the page
  // grid's switch, the first and last page, zoom and the tools in the menu.
  function arrange(compact) {
    toolbar.classList.toggle('compact', compact);
    if (compact) {
      menu.firstChild.append(control('viewGrid'), control('firstPage'), control('lastPage'));
      menu.insertBefore(zoomGroup, viewGroup);
      menu.insertBefore(toolGroup, viewGroup);
      menu.append(extraGroup);
    } else {
      start.insertBefore(control('viewGrid'), pageGroup);
      pageGroup.prepend(control('firstPage'));
      pageGroup.append(control('lastPage'));
      middle.append(zoomGroup);
      end.insertBefore(toolGroup, more);
      end.append(extraGroup);
    }
  }
  // Compact in a narrow window, or where the row would run off the edge. A
  // control moved keeps the focus, and the menu stays as it was.
  function fit() {
    var focused = toolbar.contains(document.activeElement) ? document.activeElement : null;
    var open = !menu.hidden;
    arrange(false);
    var crowded = toolbar.scrollWidth > toolbar.clientWidth + 1;
    if (isNarrowWindow() || crowded) arrange(true);
    openMenu(open && (isNarrowWindow() || crowded) || (focused !== null && menu.contains(focused)));
    if (focused !== null && document.activeElement !== focused) focused.focus({ preventScroll: true });
    name.classList.toggle('cramped', name.clientWidth < NAME_LEAST);
  }
  more.addEventListener('click', function () { openMenu(menu.hidden); });
  // A choice in the menu closes it, but for the zoom's steps and choice and
  // the turns, which are often taken one after another.
  menu.addEventListener('click', function (event) {
    var chosen = event.target.closest('button');
    if (chosen !== null && !/^(zoomIn|zoomOut|rotateClockwise|rotateCounter)$/.test(chosen.id)) closeMenu();
  });
  document.addEventListener('pointerdown', function (event) {
    if (!menu.hidden && !toolbar.contains(event.target)) openMenu(false);
  });
  closeOnEscape(menu, function () { return !menu.hidden; }, closeMenu);
  // A button that has nothing to do says so but keeps the focus, which a
  // disabled one would lose (the reader at the last page after Next).
  function setDisabled(id, disabled) {
    control(id).setAttribute('aria-disabled', String(disabled));
  }
  function on(id, name, details) {
    control(id).addEventListener('click', function () {
      if (control(id).getAttribute('aria-disabled') !== 'true') bus.dispatch(name, details());
    });
  }
  on('firstPage', 'gotopage', function () { return { page: 1 }; });
  on('previous', 'gotopage', function () { return { step: -1 }; });
  on('next', 'gotopage', function () { return { step: 1 }; });
  on('lastPage', 'gotopage', function () { return { page: count }; });
  on('zoomOut', 'zoomstep', function () { return { direction: -1 }; });
  on('zoomIn', 'zoomstep', function () { return { direction: 1 }; });
  on('print', 'print', Object);
  on('viewFind', 'openfind', Object);
  on('copyLink', 'copylink', Object);
  on('viewPresent', 'togglepresent', Object);
  on('rotateClockwise', 'rotate', function () { return { by: 90 }; });
  on('rotateCounter', 'rotate', function () { return { by: -90 }; });
  ['none', 'odd', 'even'].forEach(function (spread) {
    on('spread' + spread[0].toUpperCase() + spread.slice(1), 'spread', function () { return { spread: spread }; });
  });
  on('sidebarToggle', 'togglesidebar', Object);
  on('viewGrid', 'togglegrid', Object);
  control('viewGrid').setAttribute('aria-pressed', 'false');
  control('sidebarToggle').setAttribute('aria-controls', 'sidebar');
  var typing = false;
  number.addEventListener('input', function () { typing = true; });
  number.addEventListener('change', function () {
    typing = false;
    var wanted = Number(number.value.trim());
    if (Number.isInteger(wanted) && wanted >= 1) bus.dispatch('gotopage', { page: wanted });
    number.value = String(current);
  });
  number.addEventListener('blur', function () {
    typing = false;
    number.value = String(current);
  });
  number.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') number.dispatchEvent(new Event('change'));
  });
  number.addEventListener('focus', function () { number.select(); });
  select.addEventListener('change', function () { bus.dispatch('zoom', { setting: select.value }); });
  bus.on('pagechange', function (details) {
    current = details.page;
    if (!typing) number.value = String(current);
    ['firstPage', 'previous'].forEach(function (id) { setDisabled(id, current <= 1); });
    ['lastPage', 'next'].forEach(function (id) { setDisabled(id, current >= count); });
  });
  bus.on('viewchange', function (details) {
    ['none', 'odd', 'even'].forEach(function (spread) {
      var id = 'spread' + spread[0].toUpperCase() + spread.slice(1);
      control(id).setAttribute('aria-pressed', String(details.spread === spread));
    });
  });
  bus.on('sidebarchange', function (details) {
    control('sidebarToggle').setAttribute('aria-expanded', String(details.open));
  });
  bus.on('gridchange', function (details) {
    control('viewGrid').setAttribute('aria-pressed', String(details.open));
  });
  bus.on('returnfocus', function (details) {
    var wanted = control(details.control);
    focusElement(wanted !== null && isShown(wanted) ? wanted : more);
  });
  bus.on('zoomchange', function (details) {
    showZoom(select, custom, details.setting, details.factor);
    setDisabled('zoomOut', details.factor <= SMALLEST_ZOOM + 1e-6);
    setDisabled('zoomIn', details.factor >= LARGEST_ZOOM - 1e-6);
  });
  return {
    element: toolbar,
    start: function () {
      fit();
      window.addEventListener('resize', fit);
    },
  };
}
