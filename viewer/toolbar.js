// The toolbar: the sidebar's switch; first, previous, next and last page;
// the current page as a field with the count; zoom out, the zoom choice and
// zoom in; find; print; and what other parts add. It only raises what the reader asks for and shows
// what the layout tells.
//
// createToolbar({bus, words, pageCount, more}) -> the toolbar's element, with
//   the controls of `more` (elements made by other parts) after print;
//   raises gotopage, zoom, zoomstep, togglesidebar, openfind, print;
//   hears pagechange, zoomchange and sidebarchange.

import { button, element } from './dom.js';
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
  var toolbar = element('div', { id: 'toolbar', role: 'toolbar', 'aria-label': words.toolbar }, [
    button('sidebarToggle', words.sidebar),
    element('span', { class: 'group' }, [
      button('firstPage', words.first), button('previous', words.previous), number,
      element('span', { id: 'numPages' }, [words.of + ' ' + count]),
      button('next', words.next), button('lastPage', words.last),
    ]),
    element('span', { class: 'group' }, [button('zoomOut', words.zoomOut), select, button('zoomIn', words.zoomIn)]),
    element('span', { class: 'group' }, [button('viewFind', words.find), button('print', words.print)]
      .concat(parts.more || [])),
  ]);
  function control(id) {
    return toolbar.querySelector('#' + id);
  }
  function on(id, name, details) {
    control(id).addEventListener('click', function () { bus.dispatch(name, details()); });
  }
  on('firstPage', 'gotopage', function () { return { page: 1 }; });
  on('previous', 'gotopage', function () { return { page: current - 1 }; });
  on('next', 'gotopage', function () { return { page: current + 1 }; });
  on('lastPage', 'gotopage', function () { return { page: count }; });
  on('zoomOut', 'zoomstep', function () { return { direction: -1 }; });
  on('zoomIn', 'zoomstep', function () { return { direction: 1 }; });
  on('print', 'print', Object);
  on('viewFind', 'openfind', Object);
  on('sidebarToggle', 'togglesidebar', Object);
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
  return toolbar;
}
