// The copies: page k is shown by a copy of the drawing that shows page k,
// drawn inline in the open shadow root of its element "svg"+k, where the
// ids of one copy cannot meet another's. Only an inert copy is drawn inline
// (inert.js); one that would run a script, or act otherwise, is shown in a
// sandboxed frame instead, where its scripts run apart from the viewer.
// Only pages near the view hold a copy; one left far behind gives it up. The
// element's data-copy attribute says "shown" once its copy is painted.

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

// Returns copy k, its nodes still in a document of the parser's, where
// nothing of them runs: from the skeleton where its groups parse on their
// own, else parsed whole. Throws with the parser's message when the copy does
// not parse.
function parsedCopy(drawing, k) {
  try {
    var copy = copyElement(drawing, k);
    if (copy !== null) return copy;
  } catch (groupAlone) {
    // A group may need what its ancestors declare: the whole copy tells.
  }
  return parseDrawing(copyText(drawing, k)).documentElement;
}

// Puts `content` alone into the page's shadow root, with the copies' rules.
function showInPage(page, content) {
  var shadow = shadowOf(page.host);
  var rules = adoptCopyRules(shadow);
  shadow.replaceChildren(content);
  if (rules !== null) shadow.appendChild(rules);
}

// Draws `copy`, an inert copy of the drawing, inline in the page's element,
// whose ground takes the colour of the copy's root as a window does for an
// SVG file.
function drawInline(viewer, page, copy) {
  var content = document.adoptNode(copy);
  if (viewer.drawing.namesRoot) selectRootInCopy(content);
  showInPage(page, content);
  page.host.style.backgroundColor = viewer.drawing.paintsBackground ?
    getComputedStyle(content).backgroundColor : '';
}

// Shows the parser's message in place of the copy.
function drawMessage(page, message) {
  var content = document.createElement('p');
  content.textContent = message;
  showInPage(page, content);
  page.host.style.backgroundColor = '';
}

// Makes the style rules of the copy that name the document's root (":root")
// name the copy's root, as they do in the drawing shown alone.
function selectRootInCopy(root) {
  Array.prototype.forEach.call(root.getElementsByTagNameNS(SVG_NS, 'style'), function (style) {
    style.textContent = style.textContent.replace(ROOT_SELECTOR, ':host > *');
  });
}

// Shows copy k in a sandboxed frame of its own, through a blob URL freed once
// loaded. The frame may run the drawing's scripts, but its origin is opaque:
// it cannot reach the viewer, its storage or its window, open windows or
// move the viewer elsewhere.
function drawInFrame(viewer, page, done) {
  var frame = document.createElement('iframe');
  frame.setAttribute('sandbox', 'allow-scripts');
  frame.setAttribute('scrolling', 'no');
  frame.title = viewer.words.page + ' ' + page.k;
  var blob = new Blob([copyText(viewer.drawing, page.k)], { type: 'image/svg+xml;charset=utf-8' });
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

function markShown(viewer, page, state) {
  page.host.setAttribute('data-copy', state);
  viewer.events.dispatchEvent(new CustomEvent('copyshown', { detail: page }));
}

// Makes the page's copy unless it has one. An inert copy is drawn inline; one
// with parts that would act goes to a frame, except with `now` (printing,
// when nothing can wait), which draws it inline without those parts. `now`
// marks the copy shown at once; otherwise it is marked shown after the next
// paint, or once its frame has loaded.
function makeCopy(viewer, page, now) {
  if (page.copy) return;
  page.copy = true;
  viewer.live.add(page);
  var state = 'shown';
  try {
    var copy = parsedCopy(viewer.drawing, page.k);
    var parts = activeParts(copy);
    if (parts.length !== 0 && !now) {
      drawInFrame(viewer, page, function () { if (page.copy) markShown(viewer, page, 'shown'); });
      return;
    }
    removeActiveParts(parts);
    drawInline(viewer, page, copy);
  } catch (error) {
    drawMessage(page, error.message);
    state = 'failed';
  }
  if (now) {
    markShown(viewer, page, state);
    return;
  }
  requestAnimationFrame(function () {
    requestAnimationFrame(function () { if (page.copy) markShown(viewer, page, state); });
  });
}

function releaseCopy(viewer, page) {
  if (!page.copy) return;
  page.copy = false;
  viewer.live.delete(page);
  if (page.host.shadowRoot) page.host.shadowRoot.replaceChildren();
  page.host.removeAttribute('data-copy');
}

// Returns whether the element lies within `screens` heights of the view.
function withinScreens(element, screens) {
  var box = element.getBoundingClientRect();
  return box.bottom > -screens * window.innerHeight && box.top < (1 + screens) * window.innerHeight;
}

// Makes copies for pages as they come near the view, one per task so that
// the page stays responsive, and releases the copies of pages left far
// behind. Returns {near(page)}: whether a page is near the view.
function keepCopiesNearView(viewer) {
  var near = new Set();
  var waiting = [];
  var scheduled = false;
  function makeNext() {
    scheduled = false;
    while (waiting.length !== 0) {
      var page = waiting.shift();
      if (near.has(page)) {
        makeCopy(viewer, page, false);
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
  viewer.pages.forEach(function (page) { pageOf.set(page.box, page); });
  if (typeof IntersectionObserver !== 'function') {
    viewer.pages.forEach(function (page) { near.add(page); waiting.push(page); });
    schedule();
    return { near: function (page) { return near.has(page); } };
  }
  // A page can pass from near to far between two measures of the observer
  // below, which then never tells: each page that comes near looks at the
  // live copies too.
  function releaseFar() {
    viewer.live.forEach(function (page) {
      if (withinScreens(page.box, 3)) return;
      near.delete(page);
      releaseCopy(viewer, page);
    });
  }
  var comes = new IntersectionObserver(function (entries) {
    entries.forEach(function (entry) {
      var page = pageOf.get(entry.target);
      if (!entry.isIntersecting) return;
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
      near.delete(page);
      releaseCopy(viewer, page);
    });
  }, { rootMargin: '300% 100%' });
  viewer.pages.forEach(function (page) {
    comes.observe(page.box);
    goes.observe(page.box);
  });
  return { near: function (page) { return near.has(page); } };
}
