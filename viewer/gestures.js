// Zooming by hand: Ctrl (Cmd) with the wheel, and a touchpad's pinch, which
// browsers pass on as a wheel with ctrlKey but no Ctrl key pressed, zoom the
// pages about the pointer;
// two fingers on a touch screen zoom them about the point between them; a
// double tap zooms to the page's width, or back to the zoom before (to twice
// the width when there was none). The
// browser's own zoom, which would zoom the toolbar too, is kept out (and
// viewer.css's touch-action leaves the browser only the panning).
//
// While two fingers move, the pages are only stretched as a picture; once
// they lift, the layout lays the pages out anew at the zoom reached, drawn
// sharp.
//
// listenToGestures({bus, area}): raises zoomat ({factor} or {setting}, with
// clientX and clientY, the point that stays); hears zoomchange.

import { LARGEST_ZOOM, SMALLEST_ZOOM, zoomSettingOf } from './layout.js';

// How much one pixel of wheel turns the zoom: a wheel's notch (100 px)
// zooms by about a fifth; a pinch's wheel (browsers send e^(-delta / 100)
// of the fingers' spread) follows the fingers.
var WHEEL_RATE = 0.002;
var PINCH_RATE = 0.01;
// A line of wheel (Firefox's unit) and a page of it, in pixels.
var WHEEL_LINE = 16;
var WHEEL_PAGE = 800;
// Two taps make a double tap when the second comes this soon and this near.
var DOUBLE_TAP_TIME = 500;
var DOUBLE_TAP_DISTANCE = 30;
// A touch that moves further than this is no tap.
var TAP_SLOP = 10;

// Returns the factor by which a wheel event of `deltaY` in `deltaMode`
// (0 pixels, 1 lines, 2 pages) zooms, from a pinch when `pinch`: above 1 to
// zoom in (wheel turned away from the reader, deltaY negative).
export function wheelZoomFactor(deltaY, deltaMode, pinch) {
  var pixels = deltaY * (deltaMode === 1 ? WHEEL_LINE : deltaMode === 2 ? WHEEL_PAGE : 1);
  return Math.exp(-pixels * (pinch ? PINCH_RATE : WHEEL_RATE));
}

// Returns the distance between two touches and the point between them.
function spread(touches) {
  var a = touches[0];
  var b = touches[1];
  return {
    distance: Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY),
    x: (a.clientX + b.clientX) / 2,
    y: (a.clientY + b.clientY) / 2,
  };
}

export function listenToGestures(parts) {
  var bus = parts.bus;
  var area = parts.area;
  var factor = 1;
  var setting = 'auto';
  var before = null;
  bus.on('zoomchange', function (details) {
    factor = details.factor;
    setting = details.setting;
  });

  // Whether Ctrl (Cmd) is down: a wheel with ctrlKey without it is a pinch.
  var held = false;
  window.addEventListener('keydown', function (event) {
    if (event.key === 'Control' || event.key === 'Meta') held = true;
  });
  window.addEventListener('keyup', function (event) {
    if (event.key === 'Control' || event.key === 'Meta') held = false;
  });
  window.addEventListener('blur', function () { held = false; });

  // The wheel's turns of one frame are taken together.
  var wheel = null;
  window.addEventListener('wheel', function (event) {
    if (!event.ctrlKey && !event.metaKey) return;
    event.preventDefault();
    if (wheel === null) {
      wheel = { scale: 1 };
      requestAnimationFrame(function () {
        bus.dispatch('zoomat', { factor: factor * wheel.scale, clientX: wheel.x, clientY: wheel.y });
        wheel = null;
      });
    }
    wheel.scale *= wheelZoomFactor(event.deltaY, event.deltaMode, !held);
    wheel.x = event.clientX;
    wheel.y = event.clientY;
  }, { passive: false });

  // A pinch: where it started and how far apart the fingers were; the
  // pages stretched about that point meanwhile.
  var pinch = null;
  function startPinch(touches) {
    var start = spread(touches);
    var box = area.getBoundingClientRect();
    pinch = { distance: start.distance, x: start.x, y: start.y, scale: 1 };
    area.style.transformOrigin = (start.x - box.left) + 'px ' + (start.y - box.top) + 'px';
  }
  function endPinch() {
    var ended = pinch;
    pinch = null;
    area.style.transform = '';
    area.style.transformOrigin = '';
    if (ended.scale !== 1) bus.dispatch('zoomat', { factor: factor * ended.scale, clientX: ended.x, clientY: ended.y });
  }
  // A tap: where and when the last one ended, and whether this touch moved.
  var tap = null;
  var lastTap = null;
  area.addEventListener('touchstart', function (event) {
    if (event.touches.length === 2) {
      startPinch(event.touches);
      tap = null;
      event.preventDefault();
    } else if (event.touches.length === 1) {
      tap = { x: event.touches[0].clientX, y: event.touches[0].clientY };
    } else {
      tap = null;
    }
  }, { passive: false });
  area.addEventListener('touchmove', function (event) {
    if (tap !== null) {
      var touch = event.touches[0];
      if (Math.hypot(touch.clientX - tap.x, touch.clientY - tap.y) > TAP_SLOP) tap = null;
    }
    if (pinch === null || event.touches.length !== 2) return;
    if (event.cancelable) event.preventDefault();
    var now = spread(event.touches);
    // Stretched no further than the zoom can go.
    if (pinch.distance > 0) {
      pinch.scale = Math.max(SMALLEST_ZOOM / factor, Math.min(LARGEST_ZOOM / factor, now.distance / pinch.distance));
    }
    area.style.transform = 'scale(' + pinch.scale + ')';
  }, { passive: false });
  area.addEventListener('touchend', function (event) {
    if (pinch !== null && event.touches.length < 2) endPinch();
    if (tap === null || event.touches.length !== 0) return;
    var ended = { x: tap.x, y: tap.y, time: event.timeStamp };
    tap = null;
    var double = lastTap !== null && ended.time - lastTap.time < DOUBLE_TAP_TIME &&
      Math.hypot(ended.x - lastTap.x, ended.y - lastTap.y) < DOUBLE_TAP_DISTANCE;
    lastTap = double ? null : ended;
    if (!double) return;
    event.preventDefault();
    var next = 'page-width';
    if (setting === 'page-width') {
      next = before || zoomSettingOf(factor * 2);
      before = null;
    } else {
      before = setting;
    }
    bus.dispatch('zoomat', { setting: next, clientX: ended.x, clientY: ended.y });
  });
  area.addEventListener('touchcancel', function () {
    tap = null;
    if (pinch !== null) endPinch();
  });
}
