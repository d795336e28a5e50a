// The toolbar and the keys: page number and count, first/previous/next/last,
// zoom out/in and the zoom choice, the sidebar, find and print.

// The buttons' pictures, drawn on a 16 x 16 grid.
var ICONS = {
  sidebarToggle: 'M2 3h12v1.5H2zM2 7.25h12v1.5H2zM2 11.5h12V13H2z',
  firstPage: 'M3 3h10v1.5H3zM8 6l5 6H3z',
  previous: 'M8 4l5.5 7h-11z',
  next: 'M8 12L2.5 5h11z',
  lastPage: 'M3 11.5h10V13H3zM8 10L3 4h10z',
  zoomOut: 'M3 7.25h10v1.5H3z',
  zoomIn: 'M7.25 3h1.5v4.25H13v1.5H8.75V13h-1.5V8.75H3v-1.5h4.25z',
  viewFind: 'M6.5 2a4.5 4.5 0 0 1 3.6 7.2l3.6 3.6-1.06 1.06-3.6-3.6A4.5 4.5 0 1 1 6.5 2zm0 1.5a3 3 0 1 0 0 6 3 3 0 0 0 0-6z',
  print: 'M4 2h8v3H4zM2 6h12v6h-2v2H4v-2H2zm3 4v2.5h6V10z',
  findPrevious: 'M8 4l5.5 7h-11z',
  findNext: 'M8 12L2.5 5h11z',
  findClose: 'M3.5 4.56L4.56 3.5 8 6.94 11.44 3.5l1.06 1.06L9.06 8l3.44 3.44-1.06 1.06L8 9.06 4.56 12.5 3.5 11.44 6.94 8z',
};

// Returns the picture of the button `id`.
function icon(id) {
  var picture = document.createElementNS(SVG_NS, 'svg');
  picture.setAttribute('viewBox', '0 0 16 16');
  picture.setAttribute('width', '16');
  picture.setAttribute('height', '16');
  picture.setAttribute('aria-hidden', 'true');
  var path = document.createElementNS(SVG_NS, 'path');
  path.setAttribute('d', ICONS[id]);
  path.setAttribute('fill', 'currentColor');
  picture.append(path);
  return picture;
}

// Returns a new element of `name` with the attributes and children given.
function element(name, attributes, children) {
  var made = document.createElement(name);
  Object.keys(attributes || {}).forEach(function (key) { made.setAttribute(key, attributes[key]); });
  (children || []).forEach(function (child) {
    made.append(typeof child === 'string' ? document.createTextNode(child) : child);
  });
  return made;
}

// Returns a button with a picture, named for assistive technology by `label`.
function button(id, label) {
  return element('button', { id: id, type: 'button', title: label, 'aria-label': label }, [icon(id)]);
}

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

// Returns the toolbar, its controls wired to the viewer.
function makeToolbar(viewer) {
  var words = viewer.words;
  var count = viewer.pages.length;
  var number = element('input', {
    id: 'pageNumber', type: 'text', inputmode: 'numeric', size: String(String(count).length + 1),
    value: '1', 'aria-label': words.page, title: words.page, autocomplete: 'off',
  });
  var toolbar = element('div', { id: 'toolbar', role: 'toolbar', 'aria-label': words.toolbar }, [
    button('sidebarToggle', words.sidebar),
    element('span', { class: 'group' }, [
      button('firstPage', words.first), button('previous', words.previous), number,
      element('span', { id: 'numPages' }, [words.of + ' ' + count]),
      button('next', words.next), button('lastPage', words.last),
    ]),
    element('span', { class: 'group' }, [button('zoomOut', words.zoomOut), zoomChoices(words), button('zoomIn', words.zoomIn)]),
    element('span', { class: 'group' }, [button('viewFind', words.find), button('print', words.print)]),
  ]);
  function on(id, action) {
    toolbar.querySelector('#' + id).addEventListener('click', action);
  }
  on('firstPage', function () { goToPage(viewer, 1); });
  on('previous', function () { goToPage(viewer, viewer.current - 1); });
  on('next', function () { goToPage(viewer, viewer.current + 1); });
  on('lastPage', function () { goToPage(viewer, count); });
  on('zoomOut', function () { stepZoom(viewer, -1); });
  on('zoomIn', function () { stepZoom(viewer, 1); });
  on('print', function () { viewer.print(); });
  on('viewFind', function () { viewer.find.open(); });
  on('sidebarToggle', function () { viewer.sidebar.toggle(); });
  var typing = false;
  number.addEventListener('input', function () { typing = true; });
  number.addEventListener('change', function () {
    typing = false;
    var wanted = Number(number.value.trim());
    if (Number.isInteger(wanted) && wanted >= 1) goToPage(viewer, wanted);
    number.value = String(viewer.current);
  });
  number.addEventListener('blur', function () {
    typing = false;
    number.value = String(viewer.current);
  });
  number.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') number.dispatchEvent(new Event('change'));
  });
  number.addEventListener('focus', function () { number.select(); });
  var select = toolbar.querySelector('#scaleSelect');
  select.addEventListener('change', function () { setZoom(viewer, select.value); });
  function showPage() {
    if (!typing) number.value = String(viewer.current);
    toolbar.querySelector('#firstPage').disabled = toolbar.querySelector('#previous').disabled = viewer.current <= 1;
    toolbar.querySelector('#lastPage').disabled = toolbar.querySelector('#next').disabled = viewer.current >= count;
  }
  function showZoom() {
    var custom = select.querySelector('#customScaleOption');
    var percent = String(Math.round(viewer.zoom * 100));
    var listed = Array.prototype.some.call(select.options, function (option) {
      return option !== custom && option.value === viewer.zoomSetting;
    });
    custom.hidden = listed;
    custom.textContent = percent + '%';
    select.value = listed ? viewer.zoomSetting : 'custom';
    toolbar.querySelector('#zoomOut').disabled = viewer.zoom <= ZOOM_STEPS[0] + 1e-6;
    toolbar.querySelector('#zoomIn').disabled = viewer.zoom >= ZOOM_STEPS[ZOOM_STEPS.length - 1] - 1e-6;
  }
  viewer.events.addEventListener('pagechange', showPage);
  viewer.events.addEventListener('zoomchange', showZoom);
  viewer.showControls = function () { showPage(); showZoom(); };
  return toolbar;
}

function inField(target) {
  return target !== null && /^(INPUT|SELECT|TEXTAREA)$/.test(target.tagName || '');
}

// The keys of document viewers; the viewer's own zoom and find take the
// place of the browser's.
function handleKeys(viewer) {
  window.addEventListener('keydown', function (event) {
    var command = event.ctrlKey || event.metaKey;
    if (command && !event.altKey) {
      var action = {
        '+': function () { stepZoom(viewer, 1); }, '=': function () { stepZoom(viewer, 1); },
        '-': function () { stepZoom(viewer, -1); }, '_': function () { stepZoom(viewer, -1); },
        '0': function () { setZoom(viewer, '100'); },
        'f': function () { viewer.find.open(); }, 'F': function () { viewer.find.open(); },
      }[event.key];
      if (action) {
        event.preventDefault();
        action();
      }
      return;
    }
    if (event.altKey || inField(event.target)) return;
    var move = {
      PageDown: 1, PageUp: -1, ArrowRight: 1, ArrowLeft: -1, n: 1, j: 1, p: -1, k: -1,
    }[event.key];
    if (event.key === 'Home') move = -Infinity;
    if (event.key === 'End') move = Infinity;
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') viewer.pinned = null;
    if (move === undefined) return;
    event.preventDefault();
    if (move === Infinity) goToPage(viewer, viewer.pages.length);
    else if (move === -Infinity) goToPage(viewer, 1);
    else goToPage(viewer, viewer.current + move);
  });
}
