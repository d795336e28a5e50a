// Presenting: the drawing shown to a room, one page at a time, fitted to the
// screen on a dark ground, full screen where the browser allows it (the
// Fullscreen API on the document's element) and filling the window where it
// does not. This part owns whether the viewer presents; the layout lays out
// the current page alone while it does (presentchange), through the pages'
// own views.
//
// While presenting, the next page comes with the right or down arrow,
// PageDown (a presenter's remote), space, Enter, n or j, a click or a tap
// (on the left third of the screen: the page before), and a swipe to the
// left; the page before with the left or up arrow, PageUp, p, k, Backspace
// and a swipe to the right; Home and End go to the first and last page.
// Escape, Shift+P or the bar's close button leaves at the page shown, as
// does leaving full screen by the browser's own means. The viewer's other
// keys rest meanwhile. A small bar at the foot shows the page and the way
// out; it and the pointer hide once the pointer has rested for IDLE_TIME.
//
// createPresenter({bus, words, pageCount}) -> {element}
//   element is the presentation's bar; hears togglepresent and pagechange;
//   raises presentchange ({on}), gotopage and returnfocus.

import { button, element } from './dom.js';

var IDLE_TIME = 2500;
// A touch that moves this far sideways, more than up or down, is a swipe.
var SWIPE_DISTANCE = 50;

// The keys of a presentation and the move each asks for; 'leave' leaves.
var PRESENT_KEYS = {
  ArrowRight: { step: 1 }, ArrowDown: { step: 1 }, PageDown: { step: 1 }, ' ': { step: 1 }, Enter: { step: 1 },
  n: { step: 1 }, j: { step: 1 },
  ArrowLeft: { step: -1 }, ArrowUp: { step: -1 }, PageUp: { step: -1 }, Backspace: { step: -1 },
  p: { step: -1 }, k: { step: -1 },
  Home: { page: 1 }, End: { page: 'last' },
  Escape: 'leave', P: 'leave',
};

// Returns the move that `key` asks for while presenting a drawing of
// `count` pages: {page} or {step}, 'leave', or null for a key of no use.
export function presentMove(key, count) {
  var move = Object.prototype.hasOwnProperty.call(PRESENT_KEYS, key) ? PRESENT_KEYS[key] : null;
  if (move !== null && move.page === 'last') return { page: count };
  return move;
}

// Returns the move that a swipe of (dx, dy) pixels asks for: {step}, or
// null when it is no swipe.
export function swipeMove(dx, dy) {
  if (Math.abs(dx) < SWIPE_DISTANCE || Math.abs(dx) <= Math.abs(dy)) return null;
  return { step: dx < 0 ? 1 : -1 };
}

function fullscreenElement() {
  return document.fullscreenElement || document.webkitFullscreenElement || null;
}

// Asks for full screen; returns a promise that settles either way.
function requestFullscreen() {
  var root = document.documentElement;
  var request = root.requestFullscreen || root.webkitRequestFullscreen;
  try {
    return Promise.resolve(request ? request.call(root) : null).catch(function () {});
  } catch (refused) {
    return Promise.resolve();
  }
}

function exitFullscreen() {
  var exit = document.exitFullscreen || document.webkitExitFullscreen;
  if (exit && fullscreenElement() !== null) Promise.resolve(exit.call(document)).catch(function () {});
}

export function createPresenter(parts) {
  var bus = parts.bus;
  var words = parts.words;
  var count = parts.pageCount;
  var on = false;
  var idleTimer = 0;
  var swipe = null;
  var status = element('span', { id: 'presentStatus' });
  var bar = element('div', { id: 'presentBar', role: 'group', 'aria-label': words.presentation, hidden: '' }, [
    button('presentPrevious', words.previous), status, button('presentNext', words.next),
    button('presentClose', words.leavePresent),
  ]);

  function wake() {
    document.documentElement.classList.remove('present-idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(function () { document.documentElement.classList.add('present-idle'); }, IDLE_TIME);
  }

  function enter() {
    on = true;
    bar.hidden = false;
    document.documentElement.classList.add('presenting');
    bus.dispatch('presentchange', { on: true });
    wake();
    requestFullscreen();
  }

  function leave() {
    on = false;
    clearTimeout(idleTimer);
    bar.hidden = true;
    document.documentElement.classList.remove('presenting', 'present-idle');
    exitFullscreen();
    bus.dispatch('presentchange', { on: false });
    bus.dispatch('returnfocus', { control: 'viewPresent' });
  }

  function move(wanted) {
    if (wanted === 'leave') leave();
    else bus.dispatch('gotopage', wanted);
  }

  bar.querySelector('#presentPrevious').addEventListener('click', function () { move({ step: -1 }); });
  bar.querySelector('#presentNext').addEventListener('click', function () { move({ step: 1 }); });
  bar.querySelector('#presentClose').addEventListener('click', leave);
  bus.on('togglepresent', function () {
    if (on) leave();
    else enter();
  });
  bus.on('pagechange', function (details) { status.textContent = details.page + ' / ' + count; });

  // Before every other listener: while presenting, the keys are the
  // presentation's alone, but Tab; those with Ctrl, Cmd or Alt are left to
  // the browser.
  window.addEventListener('keydown', function (event) {
    if (!on || event.key === 'Tab') return;
    event.stopImmediatePropagation();
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.target instanceof Element && event.target.closest('#presentBar button') !== null &&
      (event.key === 'Enter' || event.key === ' ')) return;
    var wanted = presentMove(event.key, count);
    if (wanted === null) return;
    event.preventDefault();
    wake();
    move(wanted);
  }, true);
  document.addEventListener('click', function (event) {
    // A control's click (the one that began the presentation too) and a
    // link of the drawing do their own work.
    var acting = event.composedPath().some(function (node) {
      return /^(a|button|input|select)$/i.test(node.tagName || '');
    });
    if (!on || acting) return;
    move({ step: event.clientX < window.innerWidth / 3 ? -1 : 1 });
  });
  document.addEventListener('touchstart', function (event) {
    swipe = on && event.touches.length === 1 ? { x: event.touches[0].clientX, y: event.touches[0].clientY } : null;
  }, { passive: true });
  document.addEventListener('touchend', function (event) {
    if (!on || swipe === null || event.changedTouches.length !== 1) return;
    var end = event.changedTouches[0];
    var wanted = swipeMove(end.clientX - swipe.x, end.clientY - swipe.y);
    swipe = null;
    if (wanted === null) return;
    // The swipe is the move: no click follows it.
    if (event.cancelable) event.preventDefault();
    move(wanted);
  });
  ['mousemove', 'pointerdown'].forEach(function (type) {
    document.addEventListener(type, function () { if (on) wake(); }, { passive: true });
  });
  ['fullscreenchange', 'webkitfullscreenchange'].forEach(function (type) {
    document.addEventListener(type, function () {
      if (on && fullscreenElement() === null) leave();
    });
  });
  return { element: bar };
}
