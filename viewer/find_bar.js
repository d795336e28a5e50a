// The find bar: the field, previous and next, the count of matches and the
// close button. It only raises what the reader asks for and shows the count
// that find (find.js) tells; it owns whether it is open (its hidden
// attribute). The close button, or Escape on any of its controls or on the
// toolbar's find button, closes it and gives the focus back to that button.
//
// createFindBar({bus, words}) -> the bar's element
//   raises find ({query, step}: step 0 searches anew, 1 and -1 go to the
//   next and previous match), findclose and returnfocus; hears openfind and
//   findcount.

import { button, closeOnEscape, element } from './dom.js';
import { fill } from './strings.js';

export function createFindBar(parts) {
  var bus = parts.bus;
  var words = parts.words;
  var field = element('input', {
    id: 'findInput', type: 'search', 'aria-label': words.findField, placeholder: words.findField,
    autocomplete: 'off',
  });
  var count = element('span', { id: 'findResultsCount', role: 'status', 'aria-live': 'polite' });
  var bar = element('div', { id: 'findbar', role: 'search', 'aria-label': words.findField, hidden: '' }, [
    field,
    button('findPrevious', words.findPrevious), button('findNext', words.findNext), count,
    button('findClose', words.findClose),
  ]);
  function find(step) {
    bus.dispatch('find', { query: field.value, step: step });
  }
  function close() {
    bar.hidden = true;
    bus.dispatch('findclose');
    bus.dispatch('returnfocus', { control: 'viewFind' });
  }
  field.addEventListener('input', function () { find(0); });
  field.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') {
      event.preventDefault();
      find(event.shiftKey ? -1 : 1);
    }
  });
  closeOnEscape(bar, function () { return !bar.hidden; }, close);
  bar.querySelector('#findPrevious').addEventListener('click', function () { find(-1); });
  bar.querySelector('#findNext').addEventListener('click', function () { find(1); });
  bar.querySelector('#findClose').addEventListener('click', close);
  bus.on('openfind', function () {
    bar.hidden = false;
    field.focus();
    field.select();
  });
  bus.on('findcount', function (details) {
    if (details.current >= 0) count.textContent = fill(words.matchOf, details.current + 1, details.total);
    else count.textContent = details.query === '' ? '' : words.noMatch;
  });
  return bar;
}
