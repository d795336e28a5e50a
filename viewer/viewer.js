// The viewer's start. The document carries the source's bytes, base64
// encoded, in the element "source", and the viewer's data (viewer_data.js).
// The start decodes the bytes once, makes one view per page (page_view.js)
// and the drawing queue (drawing_queue.js), and puts the parts together:
// each owns its state and talks to the others by the event bus
// (event_bus.js lists the events). The body's data-viewer attribute says
// "ready" once the pages can be shown, "failed" after a message. Until the
// script takes the body over, the body tells a reader whose browser runs no
// script what the file needs; a browser that runs the script never shows
// that.
//
// The files are ES modules that the build joins into one script, in the
// order of script_order.txt, each in a scope of its own with only what it
// imports (cmake/embed_script.cmake checks the imports). The script is
// copied into a script element: keep it ASCII, and never write in it the
// tags of a script element or the start of an HTML comment (the build
// refuses them).

import { element } from './dom.js';
import { createEventBus } from './event_bus.js';
import { baseName, pageLabel, wordsFor } from './strings.js';
import { decodeBase64, decodeText } from './source_text.js';
import { drawingLanguage, readDrawing, shownSize } from './drawing.js';
import { wholeSize } from './sizes.js';
import { outlineRows, readViewerData } from './viewer_data.js';
import { createPageView } from './page_view.js';
import { createDrawingQueue } from './drawing_queue.js';
import { carriedLinks, carryLinks } from './carried_files.js';
import { createCopies } from './copies.js';
import { createLayout } from './layout.js';
import { listenToGestures } from './gestures.js';
import { createPlace } from './place.js';
import { PAGES_AT_ONCE, createPrinting } from './print.js';
import { createPageExport } from './page_export.js';
import { createExportMenu } from './export_menu.js';
import { createToolbar } from './toolbar.js';
import { listenToKeys } from './keys.js';
import { createPresenter } from './present.js';
import { createSidebar } from './sidebar.js';
import { createFindBar } from './find_bar.js';
import { createFindController } from './find.js';
import { createPictures } from './page_pictures.js';
import { createPageGrid } from './page_grid.js';
import { createAnnouncer } from './announcer.js';
import { holdNetworkPictures } from './network_pictures.js';
import { createNotices } from './notices.js';
import { listenToLinks } from './links.js';

// Before anything of the drawing exists: pictures come only from what the
// document carries, unless the reader asked for those of the network.
var network = holdNetworkPictures();
document.documentElement.classList.add('viewer-script');

function showMessage(text) {
  document.body.setAttribute('data-viewer', 'failed');
  document.body.replaceChildren(element('p', { id: 'viewer-message', role: 'alert' }, [text]));
}

// Returns each page's title by its number: the first outline entry's that
// names the page.
function pageTitles(rows) {
  var titles = new Map();
  (rows || []).forEach(function (row) {
    if (!titles.has(row.page)) titles.set(row.page, row.title);
  });
  return titles;
}

// Returns the pages' views: one per page of the data, or one page, the
// drawing shown whole, when it has no page groups; each a region named for
// the reader ("Page 3 of 40, title"), `title` the outline's or ''. A page
// longer than the viewer shows is the size of its message.
function makePageViews(data, drawing, titles, words, language) {
  var sizes = data.pages.length !== 0 ? data.pages : [wholeSize(drawing.skeleton.documentElement)];
  return sizes.map(function (given, index) {
    var size = shownSize(given, drawing.problems[index]);
    var k = index + 1;
    var title = titles.get(k) || '';
    return createPageView({
      k: k, width: size.width, height: size.height, title: title, label: pageLabel(words, k, sizes.length, title),
      language: language,
    });
  });
}

// Returns the link that takes the reader past the toolbar and the panel to
// the current page, the first the Tab key reaches.
function skipLink(bus, words) {
  var link = element('a', { id: 'skipLink', class: 'skip-link', href: '#viewer' }, [words.skipToPages]);
  link.addEventListener('click', function (event) {
    event.preventDefault();
    bus.dispatch('focuspage');
  });
  return link;
}

// Returns the base64 text of the element `id` and takes the element away
// (the text is needed once); null when there is none.
function takeCarrier(id) {
  var carrier = document.getElementById(id);
  if (carrier === null) return null;
  var text = carrier.textContent;
  carrier.remove();
  return text;
}

// Returns the source: {drawing, original, encoding, language}, `original`
// the bytes as they were read, as a Blob, which the browser may keep out of
// the script's memory; throws with the reason when there is none. The
// drawing's links to the files the document carries lead to those files;
// those to the network stay only when the reader asked for them.
function readSource(data) {
  var base64 = takeCarrier('source');
  if (base64 === null) throw new Error('the document holds no drawing');
  var bytes = decodeBase64(base64);
  var decoded = decodeText(bytes);
  var links = carriedLinks(data.files, decoded.encoding, takeCarrier);
  var drawing = readDrawing(carryLinks(decoded.text, links, network.shown), data.pages);
  return {
    drawing: drawing,
    original: new Blob([bytes], { type: 'image/svg+xml' }),
    encoding: decoded.encoding,
    language: drawingLanguage(drawing, decoded.encoding),
  };
}

function start() {
  var words = wordsFor([navigator.language]);
  document.documentElement.lang = words.language;
  var data;
  var source;
  try {
    data = readViewerData();
    source = readSource(data);
  } catch (error) {
    showMessage(words.cannotShow + ' ' + error.message);
    return;
  }
  var drawing = source.drawing;
  var bus = createEventBus();
  var outline = outlineRows(data.outline, source.encoding);
  var views = makePageViews(data, drawing, pageTitles(outline), words, source.language);
  var area = element('main', { id: 'viewer', 'aria-labelledby': 'pagesHeading' }, [
    element('h2', { id: 'pagesHeading', class: 'pages-heading visually-hidden' }, [words.pages]),
  ]);
  views.forEach(function (view) { area.append(view.element); });
  // Ahead of the copies, which tell of scripts as they find them.
  var notices = createNotices({ bus: bus, words: words, networkPictures: data.networkPictures, network: network });
  var queue = createDrawingQueue();
  var layout = createLayout({ bus: bus, views: views, area: area });
  var copies = createCopies({ bus: bus, drawing: drawing, views: views, words: words, queue: queue });
  listenToLinks({ bus: bus, area: area, drawing: drawing });
  var pictures = createPictures({ copies: copies });
  var sidebar = createSidebar({
    bus: bus, words: words, source: data.source, outline: outline, views: views, pictures: pictures, queue: queue,
  });
  var printing = createPrinting({
    bus: bus, views: views, copies: copies, words: words, atOnce: PAGES_AT_ONCE,
    groundFromRoot: drawing.paintsBackground,
  });
  createPageExport({
    bus: bus, words: words, drawing: drawing, pages: views, original: source.original, source: data.source,
    language: source.language,
  });
  var exportMenu = createExportMenu({
    bus: bus, words: words, pageCount: views.length, currentPage: layout.currentPage,
    firefox: /\bFirefox\//.test(navigator.userAgent),
  });
  createFindController({
    bus: bus, drawing: drawing, views: views, copies: copies, currentPage: layout.currentPage,
  });
  listenToKeys({ bus: bus, pageCount: views.length });
  listenToGestures({ bus: bus, area: area });
  var toolbar = createToolbar({
    bus: bus, words: words, pageCount: views.length, name: baseName(data.source), extra: [exportMenu.toggle],
  });
  var presenter = createPresenter({ bus: bus, words: words, pageCount: views.length });
  var place = createPlace({ bus: bus, words: words });
  var announcer = createAnnouncer({ bus: bus, words: words, pages: views });
  // The take-out menu right after the toolbar, whose last control is its
  // toggle, so that Tab goes from the toggle into it.
  var banner = element('header', {}, [
    element('h1', { class: 'visually-hidden' }, [baseName(data.source)]),
    toolbar.element, exportMenu.panel, createFindBar({ bus: bus, words: words }), place.element,
    announcer.element,
    notices.element,
  ]);
  // The printed sheets last, since a printer counts whatever follows them.
  document.body.replaceChildren(skipLink(bus, words), banner, sidebar.element,
    createPageGrid({ bus: bus, words: words, views: views, pictures: pictures, queue: queue }), presenter.element,
    area, printing.element);
  toolbar.start();
  sidebar.start();
  layout.start(place.remembered());
  announcer.start();
  document.body.setAttribute('data-viewer', 'ready');
}

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', start);
} else {
  start();
}
