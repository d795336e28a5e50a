// The menu of taking pages out: save the current page as SVG or as a PNG
// picture (its scale and ground chosen beside), save the drawing, print the
// current page, a range of pages or every page. In Firefox the menu says
// that Firefox prints every sheet on one paper size. A choice, Escape (on
// the menu or its toggle) or a click elsewhere closes the menu; a choice and
// Escape give the focus back to the toggle. It only raises what the reader
// asks for, and shows what failed or what printing has to say (with the
// range of pages it offers set in the fields).
//
// createExportMenu({bus, words, pageCount, currentPage, firefox}) -> {toggle,
//   panel}
//   the toolbar's button that opens the menu, and the menu, to follow the
//   toggle in the order of the focus; currentPage() is the layout's current
//   page, the one "this page" names;
//   raises savepage, savedrawing, printpages, print and returnfocus; hears
//   savefailed and printnotice.

import { button, closeOnEscape, element } from './dom.js';

function choice(id, label, options) {
  var select = element('select', { id: id, title: label, 'aria-label': label });
  options.forEach(function (option) {
    select.append(element('option', { value: option[0] }, [option[1]]));
  });
  return select;
}

function pageField(id, label, count, value) {
  return element('input', {
    id: id, type: 'number', min: '1', max: String(count), value: String(value),
    'aria-label': label, title: label,
  });
}

function action(id, label) {
  return element('button', { id: id, type: 'button' }, [label]);
}

export function createExportMenu(parts) {
  var bus = parts.bus;
  var words = parts.words;
  var count = parts.pageCount;
  var toggle = button('exportMenuToggle', words.takeOut);
  toggle.setAttribute('aria-expanded', 'false');
  toggle.setAttribute('aria-controls', 'exportMenu');
  var status = element('p', { id: 'exportStatus', role: 'status' });
  var panel = element('div', { id: 'exportMenu', role: 'group', 'aria-label': words.takeOut, hidden: '' }, [
    action('saveSvg', words.saveSvg),
    element('div', { class: 'row' }, [
      action('savePng', words.savePng),
      choice('pngScale', words.pngScale, [['1x', '1\u00D7'], ['2x', '2\u00D7'], ['300dpi', '300 dpi']]),
      choice('pngGround', words.pngGround, [['white', words.white], ['transparent', words.transparent]]),
    ]),
    action('saveDrawing', words.saveDrawing),
    element('hr'),
    action('printPage', words.printPage),
    element('div', { class: 'row' }, [
      action('printRange', words.printRange),
      pageField('printFrom', words.printFrom, count, 1), element('span', { 'aria-hidden': 'true' }, ['\u2013']),
      pageField('printTo', words.printTo, count, count),
    ]),
    action('printAll', words.printAll),
    element('p', { id: 'printNotice', hidden: '' }, [words.firefoxPaper]),
    status,
  ]);
  if (parts.firefox) panel.querySelector('#printNotice').hidden = false;

  function field(id) {
    return panel.querySelector('#' + id);
  }
  function show(open) {
    panel.hidden = !open;
    toggle.setAttribute('aria-expanded', String(open));
    if (open) status.textContent = '';
  }
  function close() {
    show(false);
    bus.dispatch('returnfocus', { control: toggle.id });
  }
  function on(id, name, details) {
    field(id).addEventListener('click', function () {
      var chosen = details();
      close();
      bus.dispatch(name, chosen);
    });
  }
  // Returns the page the field names, within the drawing.
  function pageIn(id) {
    var wanted = Math.round(Number(field(id).value));
    return Math.min(count, Math.max(1, Number.isFinite(wanted) ? wanted : 1));
  }

  toggle.addEventListener('click', function () { show(panel.hidden); });
  // A click elsewhere closes the menu, as menus close.
  document.addEventListener('click', function (event) {
    if (!panel.hidden && !panel.contains(event.target) && !toggle.contains(event.target)) show(false);
  });
  closeOnEscape(panel, function () { return !panel.hidden; }, close);
  on('saveSvg', 'savepage', function () { return { page: parts.currentPage(), format: 'svg' }; });
  on('savePng', 'savepage', function () {
    return { page: parts.currentPage(), format: 'png', scale: field('pngScale').value, ground: field('pngGround').value };
  });
  on('saveDrawing', 'savedrawing', Object);
  on('printPage', 'printpages', function () {
    var current = parts.currentPage();
    return { from: current, to: current };
  });
  on('printRange', 'printpages', function () {
    var from = pageIn('printFrom');
    var to = pageIn('printTo');
    return { from: Math.min(from, to), to: Math.max(from, to) };
  });
  on('printAll', 'print', Object);
  bus.on('savefailed', function (details) {
    show(true);
    status.textContent = words.saveFailed + ' ' + details.message;
  });
  bus.on('printnotice', function (details) {
    show(true);
    if (details.from !== null) {
      field('printFrom').value = String(details.from);
      field('printTo').value = String(details.to);
    }
    status.textContent = details.message;
  });
  return { toggle: toggle, panel: panel };
}
