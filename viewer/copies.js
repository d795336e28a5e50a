// The copies: page k is shown by a copy of the drawing that shows page k,
// drawn inline in its page's view (page_view.js), in a shadow root where the
// ids of one copy cannot meet another's. Every copy drawn inline is inert
// (inert.js): what would run a script, or act otherwise, is left out, so that
// no script of the drawing runs anywhere and every page can be shown, found
// in, printed and pictured. The first copy found to hold such parts raises
// scriptsfound; once the reader asks for the drawing's scripts (runscripts),
// the pages whose copies hold them are shown in sandboxed frames instead,
// where the scripts run apart from the viewer, for this opening alone.
// This part decides what copy a page gets, and makes and releases it when
// the drawing queue (drawing_queue.js) says: the queue decides which pages
// hold a copy, near the view, and knows of the copies made at once too.
//
// A page whose group the viewer does not read where riruride found it
// (drawing.js, pageProblems) shows a message instead of a copy. The copies
// of a drawing too large to copy exactly (copy_text.js, copyPlan) carry a
// note on their page that the drawing's style may show it otherwise.
//
// createCopies({bus, drawing, views, words, queue}) -> {inlineRoot(view),
//   pictureCopy(view), printCopy(view)}
//   inlineRoot is for find, which cannot wait; pictureCopy is for the
//   pictures of pages, printCopy for printed sheets (see below). Raises
//   scriptsfound; hears runscripts.

import { parseDrawing } from './markup.js';
import { copyText } from './copy_text.js';
import { confineCopyStyles, copyBuilder } from './copy_tree.js';
import { activeParts, removeActiveParts } from './inert.js';
import { fill } from './strings.js';
import { copyBound } from './drawing_queue.js';

// How far beyond the view a page is near: a view above and below, half a
// view to either side.
var NEAR_MARGIN = '100% 50%';

export function createCopies(parts) {
  var bus = parts.bus;
  var drawing = parts.drawing;
  var views = parts.views;
  var words = parts.words;
  // Whether the reader has asked for the drawing's scripts, and the pages
  // whose copies hold parts that would act, by index.
  var scriptsRun = false;
  var acting = new Set();
  var builder = copyBuilder(drawing, document);
  // How many copies each page has been given: a copy's late news (painted,
  // loaded) counts only while it is the page's latest.
  var made = views.map(function () { return 0; });
  // The blob URLs of the frames still loading, by page index.
  var loading = new Map();

  // Notes that copy k holds parts that would act; returns whether it belongs
  // in a frame rather than inline: when the reader runs the scripts, unless
  // `now`.
  function foundActing(k, now) {
    if (acting.size === 0) bus.dispatch('scriptsfound');
    acting.add(k - 1);
    return scriptsRun && !now;
  }

  // Returns copy k's root, inert and in the viewer's document, or null when
  // the copy has parts that would act and belongs in a frame (foundActing).
  // The copy comes from the group's template, or, for a group that does not
  // parse alone (it may need what its ancestors declare), from the whole
  // copy parsed as one. Throws with the parser's message when the copy does
  // not parse.
  function inertRoot(k, now) {
    try {
      if (builder.acts(k) && foundActing(k, now)) return null;
      var root = builder.inertCopy(k);
      if (root !== null) return root;
    } catch (groupAlone) {
      // The whole copy tells.
    }
    var whole = parseDrawing(copyText(drawing, k)).documentElement;
    var found = activeParts(whole);
    if (found.length !== 0 && foundActing(k, now)) return null;
    removeActiveParts(found);
    confineCopyStyles(whole);
    return document.adoptNode(whole);
  }

  function forgetFrame(index) {
    if (!loading.has(index)) return;
    URL.revokeObjectURL(loading.get(index));
    loading.delete(index);
  }

  // Returns a function that marks the page's copy `state` if it is still
  // the page's latest.
  function marker(view) {
    var index = view.k - 1;
    var copy = made[index];
    return function (state) {
      if (made[index] === copy) view.markShown(state);
    };
  }

  // Shows copy k in a sandboxed frame of its own, through a blob URL freed
  // once loaded. The frame may run the drawing's scripts, but its origin is
  // opaque: it cannot reach the viewer, its storage or its window, open
  // windows or move the viewer elsewhere.
  function drawInFrame(view, mark) {
    var index = view.k - 1;
    var frame = document.createElement('iframe');
    frame.setAttribute('sandbox', 'allow-scripts');
    frame.setAttribute('scrolling', 'no');
    frame.title = words.page + ' ' + view.k;
    var blob = new Blob([copyText(drawing, view.k)], { type: 'image/svg+xml;charset=utf-8' });
    var address = URL.createObjectURL(blob);
    loading.set(index, address);
    frame.addEventListener('load', function loaded() {
      frame.removeEventListener('load', loaded);
      forgetFrame(index);
      mark('shown');
    });
    frame.src = address;
    view.showFrame(frame);
  }

  // Returns the message that a page with a problem shows in place of its
  // copy, or null.
  function problemMessage(view) {
    var problem = drawing.problems[view.k - 1];
    if (!problem) return null;
    return fill(problem === 'large' ? words.pageTooLarge : words.pageUnread, view.k);
  }

  // Makes the page's copy: inline and inert, or, once the reader runs the
  // scripts, in a frame for a copy with parts that would act, except with
  // `now` (find, which cannot wait). `now` marks the copy shown at once;
  // otherwise it is marked shown after the next paint, or once its frame
  // has loaded.
  function makeCopy(view, now) {
    made[view.k - 1] += 1;
    var mark = marker(view);
    var state = 'shown';
    var problem = problemMessage(view);
    try {
      if (problem !== null) {
        view.showMessage(problem);
        state = 'failed';
      } else {
        var root = inertRoot(view.k, now);
        if (root === null) {
          drawInFrame(view, mark);
          return;
        }
        view.showCopy(root, drawing.paintsBackground);
        if (drawing.styleMayDiffer) view.setNote(words.styleMayDiffer);
      }
    } catch (error) {
      view.showMessage(error.message);
      state = 'failed';
    }
    if (now) {
      mark(state);
      return;
    }
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { mark(state); });
    });
  }

  function releaseCopy(view) {
    made[view.k - 1] += 1;
    forgetFrame(view.k - 1);
    view.release();
  }

  var lane = parts.queue.lane({
    pages: true, scroller: null, margin: NEAR_MARGIN, bound: copyBound,
    drawable: function (index) { return views[index].isLaidOut(); },
  });
  views.forEach(function (view) {
    lane.add(view.element, {
      make: function (now) { makeCopy(view, now); },
      release: function () { releaseCopy(view); },
    });
  });
  // The pages shown inline whose copies would act are made again, in frames.
  bus.on('runscripts', function () {
    scriptsRun = true;
    acting.forEach(function (index) { lane.giveBack(index); });
  });

  return {
    // Returns the root of the page's copy drawn inline, made at once when the
    // page has none; null when the copy is in a frame or did not parse.
    inlineRoot: function (view) {
      if (!lane.holds(view.k - 1)) lane.drawNow(view.k - 1);
      return view.copyRoot();
    },
    // Returns a new inert copy of the page, shown nowhere and held by no
    // page, for its caller to keep or change; null when the copy does not
    // parse.
    pictureCopy: function (view) {
      try {
        return problemMessage(view) === null ? inertRoot(view.k, true) : null;
      } catch (error) {
        return null;
      }
    },
    // Returns {root, message}: a new inert copy of the page for a printed
    // sheet, shown nowhere and held by no page, drawn inline without the
    // parts that would act (a sheet cannot wait for a frame); or, with a
    // null root, the message the page shows instead (a page the viewer does
    // not read, or one that does not parse).
    printCopy: function (view) {
      var problem = problemMessage(view);
      if (problem !== null) return { root: null, message: problem };
      try {
        return { root: inertRoot(view.k, true), message: null };
      } catch (error) {
        return { root: null, message: error.message };
      }
    },
  };
}
