// The toolbar: the sidebar's switch; the page grid's; first, previous, next
// and last page; the current page as a field with the count; zoom out, the
// zoom choice and zoom in; find; print; a link to the page; and the controls
// other parts add. It only raises what the reader asks for and shows what
// the layout tells.
//
// In a narrow window, or wherever the controls would not fit in one row, the
// toolbar is compact: the switch, previous, the page field and next stay, and
// the others move into a menu opened by a button of its own.
//
// createToolbar({bus, words, pageCount, extra}) -> {element, start()}
//   puts the controls of `extra` (elements made by other parts) after the
//   link's; raises gotopage, zoom, zoomstep, togglesidebar, togglegrid,
//   openfind, print, copylink; hears pagechange, zoomchange, sidebarchange
//   and gridchange; start(), once the toolbar is in the document, makes it
//   compact where it must be, and again whenever the window's size changes.

import { button, element, isNarrowWindow } from './dom.js';
import { LARGEST_ZOOM, SMALLEST_ZOOM } from './layout.js';

function zoomChoices(words) {
  var choices = [['auto', words.auto], ['page-actual', words.actualSize], ['page-fit', words.pageFit],
    ['page-width', words.pageWidth]];
  [50, 75, 100, 125, 150, 200, 300, 400].forEach(function (percent) {
    choices.push([String(percent), percent + '%']);
  });
  var select = element('select', { id: 'scaleSelect', title: words.zoom, 'aria-label': words.zoom });
  choices.forEach(function (choice) {
    select.append(element('option', { value: choice[0] }, [choice[1]]));
  });
  select.append(element('option', { value: 'custom', id: 'customScaleOption', hidden: '' }, ['']));
  return select;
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
  var pageGroup = element('span', { class: 'group' }, [
    button('firstPage', words.first), button('previous', words.previous), number,
    element('span', { id: 'numPages' }, [words.of + ' ' + count]),
    button('next', words.next), button('lastPage', words.last),
  ]);
  var zoomGroup = element('span', { class: 'group' }, [button('zoomOut', words.zoomOut), select, button('zoomIn', words.zoomIn)]);
  var toolGroup = element('span', { class: 'group' }, [
    button('viewFind', words.find), button('print', words.print), button('copyLink', words.copyLink),
  ].concat(parts.extra || []));
  var more = button('toolbarMore', words.more);
  more.setAttribute('aria-expanded', 'false');
  more.setAttribute('aria-controls', 'toolbarMenu');
  var menu = element('div', { id: 'toolbarMenu', role: 'group', 'aria-label': words.more, hidden: '' }, [
    element('span', { class: 'group' }),
  ]);
  var toolbar = element('div', { id: 'toolbar', role: 'toolbar', 'aria-label': words.toolbar }, [
    button('sidebarToggle', words.sidebar), button('viewGrid', words.grid), pageGroup, zoomGroup, toolGroup, more, menu,
  ]);
  function control(id) {
    return toolbar.querySelector('#' + id);
  }
  function openMenu(open) {
    menu.hidden = !open;
    more.setAttribute('aria-expanded', String(open));
  }
  // Puts the controls in the toolbar's row, or, when `compact`, the page
  // grid's switch, the first and last page, zoom and the tools in the menu.
  function arrange(compact) {
    toolbar.classList.toggle('compact', compact);
    if (compact) {
      menu.firstChild.append(control('viewGrid'), control('firstPage'), control('lastPage'));
      menu.append(zoomGroup, toolGroup);
    } else {
      toolbar.insertBefore(control('viewGrid'), pageGroup);
      pageGroup.prepend(control('firstPage'));
      pageGroup.append(control('lastPage'));
      toolbar.insertBefore(zoomGroup, more);
      toolbar.insertBefore(toolGroup, more);
      openMenu(false);
    }
  }
  // Compact in a narrow window, or where the row would run off the edge.
  function fit() {
    var open = !menu.hidden;
    arrange(false);
    if (isNarrowWindow() || toolbar.scrollWidth > toolbar.clientWidth + 1) {
      arrange(true);
      openMenu(open);
    }
  }
  more.addEventListener('click', function () { openMenu(menu.hidden); });
  // A choice in the menu closes it, but for the zoom's steps, which are
  // often taken one after another.
  menu.addEventListener('click', function (event) {
    var chosen = event.target.closest('button');
    if (chosen !== null && chosen.id !== 'zoomIn' && chosen.id !== 'zoomOut') openMenu(false);
  });
  select.addEventListener('change', function () { openMenu(false); });
  document.addEventListener('pointerdown', function (event) {
    if (!menu.hidden && !toolbar.contains(event.target)) openMenu(false);
  });
  toolbar.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' && !menu.hidden) {
      openMenu(false);
      more.focus();
    }
  });
  function on(id, name, details) {
    control(id).addEventListener('click', function () { bus.dispatch(name, details()); });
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
  on('sidebarToggle', 'togglesidebar', Object);
  on('viewGrid', 'togglegrid', Object);
  control('viewGrid').setAttribute('aria-pressed', 'false');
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
    control('firstPage').disabled = control('previous').disabled = current <= 1;
    control('lastPage').disabled = control('next').disabled = current >= count;
  });
  bus.on('sidebarchange', function (details) {
    control('sidebarToggle').setAttribute('aria-expanded', String(details.open));
  });
  bus.on('gridchange', function (details) {
    control('viewGrid').setAttribute('aria-pressed', String(details.open));
  });
  bus.on('zoomchange', function (details) {
    var custom = select.querySelector('#customScaleOption');
    var listed = Array.prototype.some.call(select.options, function (option) {
      return option !== custom && option.value === details.setting;
    });
    custom.hidden = listed;
    custom.textContent = Math.round(details.factor * 100) + '%';
    select.value = listed ? details.setting : 'custom';
    control('zoomOut').disabled = details.factor <= SMALLEST_ZOOM + 1e-6;
    control('zoomIn').disabled = details.factor >= LARGEST_ZOOM - 1e-6;
  });
  return {
    element: toolbar,
    start: function () {
      fit();
      window.addEventListener('resize', fit);
    },
  };
}
