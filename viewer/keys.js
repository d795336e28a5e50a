// The keys of document viewers: PageDown, PageUp, n, j, p, k and the left
// and right arrows for the next and previous page; Home and End; Ctrl (Cmd)
// with + or - to zoom, with 0 for actual size, with F to find, with P to
// print; g for the page grid; r and Shift+R to turn the pages a quarter
// clockwise and back; Shift+P to present (p stays the page before, as in
// other viewers). The viewer's own zoom, find and print take the place of
// the browser's (its print says when there are more pages than the browser
// prints at once). While presenting, present.js takes the keys before these.
//
// listenToKeys({bus, pageCount}): raises gotopage ({page}, or {step} for the
// layout to resolve), zoom, zoomstep, unpin, openfind, print, togglegrid,
// rotate and togglepresent.

function inField(target) {
  return target !== null && /^(INPUT|SELECT|TEXTAREA)$/.test(target.tagName || '');
}

// The commands with Ctrl (Cmd): the event each raises.
var COMMANDS = {
  '+': ['zoomstep', { direction: 1 }], '=': ['zoomstep', { direction: 1 }],
  '-': ['zoomstep', { direction: -1 }], '_': ['zoomstep', { direction: -1 }],
  '0': ['zoom', { setting: '100' }],
  'f': ['openfind', {}], 'F': ['openfind', {}],
  'p': ['print', {}], 'P': ['print', {}],
};

// The keys without Ctrl (Cmd): the event each raises.
var PLAIN_COMMANDS = {
  g: ['togglegrid', {}], r: ['rotate', { by: 90 }], R: ['rotate', { by: -90 }], P: ['togglepresent', {}],
};

// The keys that move by pages, and how far.
var MOVES = {
  PageDown: 1, PageUp: -1, ArrowRight: 1, ArrowLeft: -1, n: 1, j: 1, p: -1, k: -1,
};

export function listenToKeys(parts) {
  var bus = parts.bus;
  var count = parts.pageCount;
  window.addEventListener('keydown', function (event) {
    if ((event.ctrlKey || event.metaKey) && !event.altKey) {
      var command = COMMANDS[event.key];
      if (command) {
        event.preventDefault();
        bus.dispatch(command[0], command[1]);
      }
      return;
    }
    if (event.altKey || inField(event.target)) return;
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') bus.dispatch('unpin');
    var plain = Object.prototype.hasOwnProperty.call(PLAIN_COMMANDS, event.key) ? PLAIN_COMMANDS[event.key] : null;
    if (plain !== null) {
      event.preventDefault();
      bus.dispatch(plain[0], plain[1]);
      return;
    }
    var move = event.key === 'Home' ? { page: 1 } : event.key === 'End' ? { page: count } :
      Object.prototype.hasOwnProperty.call(MOVES, event.key) ? { step: MOVES[event.key] } : null;
    if (move === null) return;
    event.preventDefault();
    bus.dispatch('gotopage', move);
  });
}
