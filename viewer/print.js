// Printing: every page printed on a sheet of its own, at 1:1, as vectors,
// whenever and however printing starts, and nothing else. The sheets are a
// list of their own (#printSheets), made for the pages printed in one
// fragment when printing starts and emptied when it ends; on paper the page
// views are left out, so nothing of the screen (the layout's window, the
// zoom, the copies the drawing queue holds) reaches the paper. Each sheet is
// a box of its page's size that contains and clips what it holds, with its
// page's copy in a shadow root of its own (copies.printCopy): whatever the
// drawing's style does to its copy, there is one sheet per page, in order,
// and every page has its sheet. A page that cannot be drawn (one the viewer
// does not read, one too large for paper, one that does not parse) prints
// its message on its sheet, and the export menu says so.
//
// The browser asks for the sheets right after "beforeprint" and waits for
// nothing, so they are made then, at once, unless a request of the viewer's
// made them just before. Chromium gives each sheet its page's own size
// through named pages, one per size; Firefox prints every sheet on one paper
// size, the default page's, as large as the largest page, and turns each
// sheet as its named page is turned.
//
// A browser's print costs more than the sheets' count: Chromium's grows with
// the square of the sheets and more (10,000 small pages take it over 20
// minutes), Firefox's by about 65 ms a sheet. A request of the viewer (the
// menu, the toolbar, Ctrl+P) for more pages than are printed at once
// (`atOnce`, PAGES_AT_ONCE) prints nothing and says so, offering the first
// part; each part printed offers the next. The browser's own menu prints what it
// is asked for.
//
// createPrinting({bus, views, copies, words, atOnce, groundFromRoot}) ->
//   {element}
//   element: the sheets, the body's last child; `atOnce` the most pages
//   printed at once; with `groundFromRoot` a sheet takes the ground of its
//   copy's root. Hears print and printpages {from, to}; raises
//   printnotice {message, from, to} (the range offered, or null) when a
//   print is refused or when sheets print a message.

import { element } from './dom.js';
import { fill } from './strings.js';
import { showInShadow } from './page_view.js';

// Returns the print style sheet for pages of `sizes` ({width, height}, in
// order): a named page per size, and the default page, the one paper: its
// long side the longest side of any page, its short side the longest short
// side, turned as the first page is.
export function printRules(sizes) {
  var rules = [];
  var names = new Map();
  var long = 0;
  var short = 0;
  sizes.forEach(function (size) {
    long = Math.max(long, size.width, size.height);
    short = Math.max(short, Math.min(size.width, size.height));
    var name = pageName(size);
    if (names.has(name)) return;
    names.set(name, true);
    rules.push('@page ' + name + ' { size: ' + size.width + 'px ' + size.height + 'px; margin: 0; }');
  });
  var first = sizes[0] || { width: 1, height: 1 };
  var paper = first.width > first.height ? [long, short] : [short, long];
  rules.unshift('@page { size: ' + paper[0] + 'px ' + paper[1] + 'px; margin: 0; }');
  return rules.join('\n');
}

// Returns the name of the printed page of `size`: an identifier, so a
// point in a size becomes "_".
export function pageName(size) {
  return ('sheet' + size.width + 'x' + size.height).replace(/\./g, '_');
}

// The most pages printed at once: each engine prints as many within about
// a minute on a loaded machine, below the point where Chromium's cost
// climbs steeply (performance.md).
export var PAGES_AT_ONCE = 1000;

// Returns the range {from, to} asked for by `details` ({from, to}, or
// nothing for every page) among `count` pages, or null when it holds no
// page or is not one.
export function printRange(details, count) {
  if (details.from === undefined && details.to === undefined) return { from: 1, to: count };
  var from = details.from;
  var to = details.to;
  if (!Number.isInteger(from) || !Number.isInteger(to) || from < 1 || to < from || to > count) return null;
  return { from: from, to: to };
}

// Returns the part of at most `atOnce` pages that follows `range` among
// `count` pages, or null after the last.
export function nextPart(range, atOnce, count) {
  if (range.to >= count) return null;
  return { from: range.to + 1, to: Math.min(count, range.to + atOnce) };
}

export function createPrinting(parts) {
  var bus = parts.bus;
  var views = parts.views;
  var copies = parts.copies;
  var words = parts.words;
  var atOnce = parts.atOnce;
  var sheets = element('div', { id: 'printSheets', 'aria-hidden': 'true' });
  var style = element('style', { media: 'print' });
  document.head.appendChild(style);
  // The pages printed next, and whether their sheets stand.
  var range = { from: 1, to: views.length };
  var made = false;

  // Returns {sheet, root, message}: the sheet of `view`, the root of the copy
  // it holds, or the message it prints instead.
  function sheetOf(view) {
    var copy = copies.printCopy(view);
    var host = element('div');
    showInShadow(host, copy.root || element('p', {}, [copy.message]));
    var sheet = element('div', { class: 'sheet', 'data-page': String(view.k) }, [host]);
    sheet.style.width = view.width + 'px';
    sheet.style.height = view.height + 'px';
    sheet.style.page = pageName(view);
    return { sheet: sheet, message: copy.message, root: copy.root };
  }

  // Gives each sheet of `built` (sheetOf) the ground of its copy's root, as a
  // window does for an SVG file: every ground read first, then all written,
  // so that the style is worked out once.
  function takeGrounds(built) {
    var grounds = built.map(function (one) { return one.root && getComputedStyle(one.root).backgroundColor; });
    built.forEach(function (one, index) {
      if (grounds[index]) one.sheet.style.backgroundColor = grounds[index];
    });
  }

  // Makes the sheets of the range, in one fragment; says which print a
  // message.
  function prepare() {
    if (made) return;
    made = true;
    var printed = views.slice(range.from - 1, range.to);
    style.textContent = printRules(printed);
    var fragment = document.createDocumentFragment();
    var built = printed.map(sheetOf);
    built.forEach(function (one) { fragment.appendChild(one.sheet); });
    sheets.replaceChildren(fragment);
    // Firefox lays out the references of copies placed during "beforeprint"
    // only once something asks for the layout.
    void sheets.offsetHeight;
    if (parts.groundFromRoot) takeGrounds(built);
    var messages = built.filter(function (one) { return one.message !== null; });
    if (messages.length !== 0) {
      bus.dispatch('printnotice', {
        message: fill(words.printMessages, messages.length, messages[0].message), from: null, to: null,
      });
    }
  }

  // Takes the sheets away; the next print is of every page.
  function clear() {
    made = false;
    range = { from: 1, to: views.length };
    sheets.replaceChildren();
    style.textContent = printRules(views);
  }

  function failed(error) {
    bus.dispatch('printnotice', { message: fill(words.printFailed, error.message), from: null, to: null });
  }

  // Prints the range asked for by `details`, when the browser can print it
  // at once; says why not otherwise.
  function request(details) {
    var asked = printRange(details, views.length);
    if (asked === null) {
      bus.dispatch('printnotice', { message: words.printNoPages, from: null, to: null });
      return;
    }
    if (asked.to - asked.from + 1 > atOnce) {
      var first = { from: asked.from, to: asked.from + atOnce - 1 };
      bus.dispatch('printnotice', {
        message: fill(words.printTooMany, asked.to - asked.from + 1, atOnce), from: first.from, to: first.to,
      });
      return;
    }
    try {
      clear();
      range = asked;
      prepare();
      window.print();
    } catch (error) {
      failed(error);
      return;
    }
    var next = nextPart(asked, atOnce, views.length);
    if (next !== null && asked.to - asked.from + 1 === atOnce) {
      bus.dispatch('printnotice', { message: fill(words.printNextPart, next.from, next.to), from: next.from, to: next.to });
    }
  }

  style.textContent = printRules(views);
  window.addEventListener('beforeprint', function () {
    try {
      prepare();
    } catch (error) {
      failed(error);
    }
  });
  window.addEventListener('afterprint', clear);
  bus.on('print', function () { request({}); });
  bus.on('printpages', request);
  return { element: sheets };
}
