// The copies: page k is shown by a copy of the drawing that shows page k,
// drawn inline in the open shadow root of its element "svg"+k, where the
// ids of one copy cannot meet another's. Only an inert copy is drawn inline
// (inert.js); one that would run a script, or act otherwise, is shown in a
// sandboxed frame instead, where its scripts run apart from the viewer.
// Only pages near the view hold a copy; one left far behind gives it up.
// This part owns which pages hold a copy and which of those are shown; the
// element's data-copy attribute says the same ("shown" once its copy is
// painted), for the tests to see.
//
// A page whose group the viewer does not read where riruride found it
// (drawing.js, pageProblems) shows a message instead of a copy. The copies
// of a drawing too large to copy exactly (copy_text.js, copyPlan) carry a
// note on their page that the drawing's style may show it otherwise.
//
// createCopies({drawing, pages, words}) -> {start(), showNow(page),
//   releaseIfFar(page), inlineRoot(page), pictureCopy(page)}
//   start() makes copies near the view from then on; showNow, releaseIfFar
//   and inlineRoot are for printing and finding, which cannot wait;
//   pictureCopy is for the pictures of pages (see below).

import { parseDrawing } from './markup.js';
import { copyText } from './copy_text.js';
import { confineCopyStyles, copyBuilder } from './copy_tree.js';
import { activeParts, removeActiveParts } from './inert.js';
import { fill } from './strings.js';

// The shadow root's own rules: the drawing's root is a block the size that
// the drawing gives itself, or the whole page, as a browser shows an SVG file.
var COPY_RULES = ':host > svg { display: block; }' +
  ':host > svg:not([width]) { width: 100%; }' +
  ':host > svg:not([height]) { height: 100%; }' +
  ':host > iframe { display: block; border: 0; width: 100%; height: 100%; }' +
  ':host > p { margin: 1em; color: #b00020; font: 14px sans-serif; }';

var copyRules = null;

// Puts the copy's rules into `shadow` without adding a node beside the
// drawing's root, where position-based style rules would see it.
function adoptCopyRules(shadow) {
  if (copyRules === null && typeof CSSStyleSheet === 'function' && 'adoptedStyleSheets' in shadow) {
    copyRules = new CSSStyleSheet();
    copyRules.replaceSync(COPY_RULES);
  }
  if (copyRules !== null) {
    shadow.adoptedStyleSheets = [copyRules];
    return null;
  }
  var style = document.createElement('style');
  style.textContent = COPY_RULES;
  return style;
}

function shadowOf(host) {
  return host.shadowRoot || host.attachShadow({ mode: 'open' });
}

// Puts `content` alone into the page's shadow root, with the copies' rules.
function showInPage(page, content) {
  var shadow = shadowOf(page.host);
  var rules = adoptCopyRules(shadow);
  shadow.replaceChildren(content);
  if (rules !== null) shadow.appendChild(rules);
}

// Shows the parser's message in place of the copy.
function drawMessage(page, message) {
  var content = document.createElement('p');
  content.textContent = message;
  showInPage(page, content);
  page.host.style.backgroundColor = '';
}

// Returns whether the element lies within `screens` heights of the view; an
// element laid out nowhere (the layout's pages outside its window) lies far.
function withinScreens(element, screens) {
  if (element.getClientRects().length === 0) return false;
  var box = element.getBoundingClientRect();
  return box.bottom > -screens * window.innerHeight && box.top < (1 + screens) * window.innerHeight;
}

// Follows which of the `pages` are near the view, in the set `near`:
// `make(page)` for those that come near, one per task so that the page stays
// responsive, and `release(page)` for those of `live` (the pages that hold a
// copy) left far behind.
function watchNearView(pages, near, make, release, live) {
  var waiting = [];
  var scheduled = false;
  function makeNext() {
    scheduled = false;
    while (waiting.length !== 0) {
      var page = waiting.shift();
      if (near.has(page)) {
        make(page);
        break;
      }
    }
    if (waiting.length !== 0) schedule();
  }
  function schedule() {
    if (!scheduled) {
      scheduled = true;
      setTimeout(makeNext, 0);
    }
  }
  var pageOf = new Map();
  pages.forEach(function (page) { pageOf.set(page.box, page); });
  if (typeof IntersectionObserver !== 'function') {
    pages.forEach(function (page) { near.add(page); waiting.push(page); });
    schedule();
    return;
  }
  // A page can pass from near to far between two measures of the observer
  // below, which then never tells: each page that comes near looks at the
  // live copies too.
  function releaseFar() {
    live.forEach(function (page) {
      if (!withinScreens(page.box, 3)) release(page);
    });
  }
  var comes = new IntersectionObserver(function (entries) {
    entries.forEach(function (entry) {
      if (!entry.isIntersecting) return;
      var page = pageOf.get(entry.target);
      near.add(page);
      waiting.push(page);
    });
    releaseFar();
    schedule();
  }, { rootMargin: '100% 50%' });
  var goes = new IntersectionObserver(function (entries) {
    entries.forEach(function (entry) {
      var page = pageOf.get(entry.target);
      // The view may have come back to the page since this was measured.
      if (entry.isIntersecting || withinScreens(page.box, 3)) return;
      release(page);
    });
  }, { rootMargin: '300% 100%' });
  pages.forEach(function (page) {
    comes.observe(page.box);
    goes.observe(page.box);
  });
}

export function createCopies(parts) {
  var drawing = parts.drawing;
  var pages = parts.pages;
  var words = parts.words;
  var builder = copyBuilder(drawing, document);
  // The pages that hold a copy, those whose copy is shown, and those near
  // the view.
  var live = new Set();
  var shown = new Set();
  var near = new Set();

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

  // Draws copy k's inert root inline in the page's element, whose ground
  // takes the colour of the copy's root as a window does for an SVG file.
  function drawInline(page, root) {
    showInPage(page, root);
    page.host.style.backgroundColor = drawing.paintsBackground ? getComputedStyle(root).backgroundColor : '';
  }

  // Shows copy k in a sandboxed frame of its own, through a blob URL freed
  // once loaded. The frame may run the drawing's scripts, but its origin is
  // opaque: it cannot reach the viewer, its storage or its window, open
  // windows or move the viewer elsewhere.
  function drawInFrame(page, done) {
    var frame = document.createElement('iframe');
    frame.setAttribute('sandbox', 'allow-scripts');
    frame.setAttribute('scrolling', 'no');
    frame.title = words.page + ' ' + page.k;
    var blob = new Blob([copyText(drawing, page.k)], { type: 'image/svg+xml;charset=utf-8' });
    var address = URL.createObjectURL(blob);
    frame.addEventListener('load', function loaded() {
      frame.removeEventListener('load', loaded);
      URL.revokeObjectURL(address);
      done();
    });
    frame.src = address;
    showInPage(page, frame);
    page.host.style.backgroundColor = '';
  }

  // Returns the message that a page with a problem shows in place of its
  // copy, or null.
  function problemMessage(page) {
    var problem = drawing.problems[page.k - 1];
    if (!problem) return null;
    return fill(problem === 'large' ? words.pageTooLarge : words.pageUnread, page.k);
  }

  function markShown(page, state) {
    if (!live.has(page)) return;
    shown.add(page);
    page.host.setAttribute('data-copy', state);
  }

  // Makes the page's copy unless it has one. An inert copy is drawn inline;
  // one with parts that would act goes to a frame, except with `now`
  // (printing and finding, which cannot wait), which draws it inline without
  // those parts. `now` marks the copy shown at once; otherwise it is marked
  // shown after the next paint, or once its frame has loaded.
  function makeCopy(page, now) {
    if (live.has(page)) return;
    live.add(page);
    var state = 'shown';
    var problem = problemMessage(page);
    try {
      if (problem !== null) {
        drawMessage(page, problem);
        state = 'failed';
      } else {
        var root = inertRoot(page.k, now);
        if (root === null) {
          drawInFrame(page, function () { markShown(page, 'shown'); });
          return;
        }
        drawInline(page, root);
        if (drawing.styleMayDiffer) page.box.setAttribute('data-note', words.styleMayDiffer);
      }
    } catch (error) {
      drawMessage(page, error.message);
      state = 'failed';
    }
    if (now) {
      markShown(page, state);
      return;
    }
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { markShown(page, state); });
    });
  }

  function releaseCopy(page) {
    if (!live.delete(page)) return;
    shown.delete(page);
    if (page.host.shadowRoot) page.host.shadowRoot.replaceChildren();
    page.host.removeAttribute('data-copy');
  }

  return {
    // Makes copies for pages as they come near the view from now on, and
    // gives back those left far behind.
    start: function () {
      watchNearView(pages, near, function (page) { makeCopy(page, false); }, function (page) {
        near.delete(page);
        releaseCopy(page);
      }, live);
    },
    // Gives the page a copy drawn at once, unless it has one shown already
    // (a frame still loading would print blank: it gives way). Returns
    // whether it made one.
    showNow: function (page) {
      if (shown.has(page)) return false;
      releaseCopy(page);
      makeCopy(page, true);
      return true;
    },
    // Gives back the page's copy unless the page is near the view.
    releaseIfFar: function (page) {
      if (!near.has(page)) releaseCopy(page);
    },
    // Returns the root of the page's copy drawn inline, made at once when the
    // page has none; null when the copy is in a frame or did not parse.
    inlineRoot: function (page) {
      makeCopy(page, true);
      return page.host.shadowRoot ? page.host.shadowRoot.querySelector('svg') : null;
    },
    // Returns a new inert copy of the page, shown nowhere and held by no
    // page, for its caller to keep or change; null when the copy has parts
    // that would act (it belongs in a frame) or does not parse.
    pictureCopy: function (page) {
      try {
        return problemMessage(page) === null ? inertRoot(page.k, false) : null;
      } catch (error) {
        return null;
      }
    },
  };
}
