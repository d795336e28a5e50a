// Printing: every page on a sheet of its own, at 1:1, as vectors, whenever
// and however printing starts. The browser asks for the sheets right after
// "beforeprint" and waits for nothing, so every page without a copy gets one
// inline then, at once, kept while printing lasts; after "afterprint" the
// drawing queue gives back those it need not keep. Chromium gives each sheet its page's own size through named pages;
// Firefox prints every sheet on one paper size, the default page's, as large
// as the largest page, and turns each sheet as its named page is turned.
//
// A range of pages prints alone: the pages' views mark those outside it to
// be left out and the first page of the range to start on the first sheet,
// and the paper is chosen for the range's pages; "afterprint" takes the
// marks off again.
//
// createPrinting({bus, views, copies}): hears print and printpages {from,
// to}; uses the copies' drawNow and letGo.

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

export function createPrinting(parts) {
  var bus = parts.bus;
  var views = parts.views;
  var copies = parts.copies;
  // The pages that print: all of them unless a range is chosen.
  var printed = views;

  // Gives every page that prints a copy now.
  function prepare() {
    printed.forEach(copies.drawNow);
    // Firefox lays out the references of copies placed during "beforeprint"
    // only once something asks for the layout.
    void document.body.offsetHeight;
  }

  var style = document.createElement('style');
  style.media = 'print';
  style.textContent = printRules(views);
  document.head.appendChild(style);
  views.forEach(function (view) { view.setPrintName(pageName(view)); });
  window.addEventListener('beforeprint', prepare);

  // Prints the pages from `from` to `to` alone, or every page when `from` is
  // null.
  function chooseRange(from, to) {
    var all = from === null;
    printed = all ? views : views.filter(function (view) { return view.k >= from && view.k <= to; });
    views.forEach(function (view) {
      view.setPrintRange(all || (view.k >= from && view.k <= to), !all && view.k === from);
    });
    style.textContent = printRules(printed);
  }

  window.addEventListener('afterprint', function () {
    copies.letGo();
    if (printed !== views) chooseRange(null, null);
  });
  bus.on('print', function () {
    if (printed !== views) chooseRange(null, null);
    prepare();
    window.print();
  });
  bus.on('printpages', function (details) {
    if (!(details.from >= 1 && details.to >= details.from && details.from <= views.length)) return;
    chooseRange(details.from, details.to);
    prepare();
    window.print();
  });
}
