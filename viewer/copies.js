// The copies: page k is shown by a copy of the drawing that shows page k,
// drawn inline in its page's view (page_view.js), in a shadow root where the
// ids of one copy cannot meet another's. Only an inert copy is drawn inline
// (inert.js); one that would run a script, or act otherwise, is shown in a
// sandboxed frame instead, where its scripts run apart from the viewer.
// This part decides what copy a page gets, and makes and releases it when
// the drawing queue (drawing_queue.js) says: the queue decides which pages
// hold a copy, near the view, and knows of the copies made at once too.
//
// A page whose group the viewer does not read where riruride found it
// (drawing.js, pageProblems) shows a message instead of a copy. The copies
// of a drawing too large to copy exactly (copy_text.js, copyPlan) carry a
// note on their page that the drawing's style may show it otherwise.
//
// createCopies({drawing, views, words, queue}) -> {drawNow(view),
//   letGo(), inlineRoot(view), pictureCopy(view)}
//   drawNow(view) gives the page a copy at once, unless it shows one, and
//   keeps it until letGo(): for printing, which cannot wait; inlineRoot is
//   for find, which cannot wait either; pictureCopy is for the pictures of
//   pages (see below).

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
  var drawing = parts.drawing;
  var views = parts.views;
  var words = parts.words;
  var builder = copyBuilder(drawing, document);
  // How many copies each page has been given: a copy's late news (painted,
  // loaded) counts only while it is the page's latest.
  var made = views.map(function () { return 0; });
  // The blob URLs of the frames still loading, by page index.
  var loading = new Map();

  // Returns copy k's root, inert and in the viewer's document, or null when
  // the copy has parts that would act and `now` is false: such a copy belongs
  // in a frame. The copy comes from the group's template, or, for a group
  // that does not parse alone (it may need what its ancestors declare), from
  // the whole copy parsed as one. Throws with the parser's message when the
  // copy does not parse.
  function inertRoot(k, now) {
    try {
      if (builder.acts(k) && !now) return null;
      var root = builder.inertCopy(k);
      if (root !== null) return root;
    } catch (groupAlone) {
      // The whole copy tells.
    }
    var whole = parseDrawing(copyText(drawing, k)).documentElement;
    var acting = activeParts(whole);
    if (acting.length !== 0 && !now) return null;
    removeActiveParts(acting);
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

  // Makes the page's copy. An inert copy is drawn inline; one with parts that
  // would act goes to a frame, except with `now` (printing and finding,
  // which cannot wait), which draws it inline without those parts. `now`
  // marks the copy shown at once; otherwise it is marked shown after the
  // next paint, or once its frame has loaded.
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

  return {
    // Gives the page a copy drawn at once, unless it shows one already (a
    // frame still loading would print blank: it gives way), and keeps it
    // until letGo().
    drawNow: function (view) {
      var state = view.copyState();
      if (state === 'shown' || state === 'failed') lane.keep(view.k - 1);
      else lane.drawNow(view.k - 1, true);
    },
    // The copies kept by drawNow may be given back again.
    letGo: function () { lane.letGo(); },
    // Returns the root of the page's copy drawn inline, made at once when the
    // page has none; null when the copy is in a frame or did not parse.
    inlineRoot: function (view) {
      if (!lane.holds(view.k - 1)) lane.drawNow(view.k - 1, false);
      return view.copyRoot();
    },
    // Returns a new inert copy of the page, shown nowhere and held by no
    // page, for its caller to keep or change; null when the copy has parts
    // that would act (it belongs in a frame) or does not parse.
    pictureCopy: function (view) {
      try {
        return problemMessage(view) === null ? inertRoot(view.k, false) : null;
      } catch (error) {
        return null;
      }
    },
  };
}
