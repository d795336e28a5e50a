// A page's view: the one owner of the page's elements. Its box (class
// "page", data-page k, a region named for the reader whether or not its copy
// is drawn) stands among the pages at the page's size for the zoom; the
// host inside it (id "svg"+k, in the copy's language) holds what the page
// shows in its open shadow root: a copy drawn inline, a sandboxed frame, or
// a message. The box also carries the find marks. The layout sizes the view
// and says whether it is laid out; the copies decide what it shows; find
// asks it for its marks. Nobody else writes these elements. (Printing
// prints sheets of its own, print.js, which hold their copies in shadow
// roots as the views do: showInShadow.) A view is made once per page and kept;
// a released view keeps only its box and an empty host, sized, with no
// shadow root, so that nothing of the copy it showed stays reachable.
//
// The host's data-copy attribute says "shown" once the copy is painted (or
// its frame has loaded) and "failed" when the page shows a message: the
// tests read it.
//
// createPageView({k, width, height, title, label, language}) -> view
//   view.k, view.width, view.height, view.title: the page's number, its
//     size in CSS pixels at 100 % and its title ('' for none); `label`
//     names the page's region ("Page 3 of 40, title");
//   view.element: the box, for the viewer to place and the drawing queue to
//     watch; no other part changes it;
//   setScale(factor, rotation): sizes the view for the zoom `factor`, its
//     copy turned clockwise by `rotation` degrees (0, 90, 180 or 270): the
//     box of a page turned a quarter is as wide as the page is tall;
//   setPlace({left, up, below}): where the box stands in its row of pages:
//     `left` pixels from the pages' left edge, raised by `up` pixels (the
//     second page of a spread, beside the first), with `below` pixels more
//     under it than the gap between rows;
//   setOutside(outside): takes the view out of the laid-out pages (no room
//     on the screen; on paper it keeps its sheet) or puts it back;
//   isLaidOut(): whether it stands among the laid-out pages;
//   bounds(): the box's rectangle in the view (getBoundingClientRect);
//   focus(): moves the focus to the box, without scrolling;
//   showCopy(root, groundFromRoot): shows `root`, an inert copy's root, in
//     place of what the view showed; with `groundFromRoot` the page's ground
//     takes the root's background colour, as a window does for an SVG file;
//   showFrame(frame): shows a sandboxed frame in place of what it showed;
//   showMessage(text): shows `text` (a parser's message) instead of a copy;
//   setNote(text): a note on the page's corner, on the screen only;
//   markShown(state): says the copy is "shown" (painted) or "failed";
//     ignored once the view has been released;
//   copyState(): "none", "drawing", "shown" or "failed";
//   copyRoot(): the root of the copy drawn inline, or null;
//   release(): gives back what the view shows;
//   markMatch(rects): boxes over a find match whose client rectangles are
//     `rects`, in the page's box so that they follow it; returns the first;
//   clearMarks(): takes the find marks away.

import { element, focusElement } from './dom.js';

// The shadow root's own rules: the drawing's root is a block the size that
// the drawing gives itself, or the whole page, as a browser shows an SVG file.
var COPY_RULES = ':host > svg { display: block; }' +
  ':host > svg:not([width]) { width: 100%; }' +
  ':host > svg:not([height]) { height: 100%; }' +
  ':host > iframe { display: block; border: 0; width: 100%; height: 100%; }' +
  ':host > p { margin: 1em; color: #b00020; font: 14px sans-serif; }';

// How far a find mark reaches beyond the match on each side, in pixels.
var MARK_MARGIN = 2;

// One sheet of the copy's rules, shared by every shadow root that can adopt
// it; null until first needed, or where sheets cannot be adopted.
var copyRules = null;

// Puts the copy's rules into `shadow` without adding a node beside the
// drawing's root, where position-based style rules would see it; returns
// the style element to add after the root where sheets cannot be adopted.
function adoptCopyRules(shadow) {
  if (copyRules === null && typeof CSSStyleSheet === 'function' && 'adoptedStyleSheets' in shadow) {
    copyRules = new CSSStyleSheet();
    copyRules.replaceSync(COPY_RULES);
  }
  if (copyRules !== null) {
    shadow.adoptedStyleSheets = [copyRules];
    return null;
  }
  return element('style', {}, [COPY_RULES]);
}

// Puts `content` alone into `host`'s open shadow root (made when it has
// none), with the copy's rules.
export function showInShadow(host, content) {
  var shadow = host.shadowRoot || host.attachShadow({ mode: 'open' });
  var rules = adoptCopyRules(shadow);
  shadow.replaceChildren(content);
  if (rules !== null) shadow.appendChild(rules);
}

// Returns the transform that draws a host of `size` at `factor`, turned
// clockwise by `rotation` degrees about its top left corner and moved back
// into the box; '' when it is drawn as it is.
export function hostTransform(size, factor, rotation) {
  if (rotation === 0) return factor === 1 ? '' : 'scale(' + factor + ')';
  var shift = { 90: [size.height * factor, 0], 180: [size.width * factor, size.height * factor],
    270: [0, size.width * factor] }[rotation];
  return 'translate(' + shift[0] + 'px, ' + shift[1] + 'px) rotate(' + rotation + 'deg) scale(' + factor + ')';
}

// Returns a new, empty host of the page's size, scaled by `factor` and
// turned by `rotation`.
function newHost(setup, factor, rotation) {
  var host = element('div', { id: 'svg' + setup.k, lang: setup.language });
  host.style.width = setup.width + 'px';
  host.style.height = setup.height + 'px';
  host.style.transform = hostTransform(setup, factor, rotation);
  return host;
}

export function createPageView(setup) {
  var k = setup.k;
  var factor = 1;
  var rotation = 0;
  var host = newHost(setup, factor, rotation);
  // The target of the outline's links (#page<k>) by id as well as by name:
  // the browser finds an id at once, a name only by going through the
  // document, which a print of 10,000 pages did for each of its links.
  var box = element('div', { class: 'page', 'data-page': String(k), role: 'region', 'aria-label': setup.label },
    [element('a', { id: 'page' + k, name: 'page' + k }), host]);
  var state = 'none';
  var root = null;
  var marks = [];

  // Puts `content` alone into the host's shadow root, with the copy's rules.
  function show(content, inlineRoot) {
    showInShadow(host, content);
    host.style.backgroundColor = '';
    host.removeAttribute('data-copy');
    root = inlineRoot;
    state = 'drawing';
  }

  function release() {
    if (state === 'none') return;
    state = 'none';
    root = null;
    // A host that has had a shadow root keeps it: a new one takes its place.
    var empty = newHost(setup, factor, rotation);
    host.replaceWith(empty);
    host = empty;
  }

  return {
    k: k,
    width: setup.width,
    height: setup.height,
    title: setup.title,
    element: box,
    setScale: function (scale, turn) {
      var quarter = turn === 90 || turn === 270;
      factor = scale;
      rotation = turn;
      box.style.width = (quarter ? setup.height : setup.width) * scale + 'px';
      box.style.height = (quarter ? setup.width : setup.height) * scale + 'px';
      host.style.transform = hostTransform(setup, scale, turn);
    },
    setPlace: function (place) {
      box.style.marginLeft = place.left + 'px';
      box.style.marginTop = place.up === 0 ? '' : -place.up + 'px';
      box.style.marginBottom = place.below === 0 ? '' : 'calc(' + place.below + 'px + 10px)';
    },
    setOutside: function (outside) { box.classList.toggle('outside', outside); },
    isLaidOut: function () { return !box.classList.contains('outside'); },
    bounds: function () { return box.getBoundingClientRect(); },
    focus: function () { focusElement(box); },
    showCopy: function (copyRoot, groundFromRoot) {
      show(copyRoot, copyRoot);
      if (groundFromRoot) host.style.backgroundColor = getComputedStyle(copyRoot).backgroundColor;
    },
    showFrame: function (frame) { show(frame, null); },
    showMessage: function (text) { show(element('p', {}, [text]), null); },
    setNote: function (text) { box.setAttribute('data-note', text); },
    markShown: function (shown) {
      if (state === 'none') return;
      state = shown;
      host.setAttribute('data-copy', shown);
    },
    copyState: function () { return state; },
    copyRoot: function () { return root; },
    release: release,
    markMatch: function (rects) {
      var origin = box.getBoundingClientRect();
      var first = null;
      rects.forEach(function (rect) {
        var mark = element('div', { class: 'find-match' });
        mark.style.left = rect.left - origin.left - MARK_MARGIN + 'px';
        mark.style.top = rect.top - origin.top - MARK_MARGIN + 'px';
        mark.style.width = rect.width + 2 * MARK_MARGIN + 'px';
        mark.style.height = rect.height + 2 * MARK_MARGIN + 'px';
        box.append(mark);
        marks.push(mark);
        if (first === null) first = mark;
      });
      return first;
    },
    clearMarks: function () {
      marks.forEach(function (mark) { mark.remove(); });
      marks = [];
    },
  };
}
