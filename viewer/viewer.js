// The viewer's start. The document carries the source's bytes, base64
// encoded, in the element "source", and the viewer's data (viewer_data.js).
// The start decodes the bytes once, makes one box per page, and puts the
// parts together: each owns its state and talks to the others by the event
// bus (event_bus.js lists the events). The body's data-viewer attribute says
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
import { wordsFor } from './strings.js';
import { decodeBase64, decodeText, encodingLanguage } from './source_text.js';
import { readDrawing } from './drawing.js';
import { wholeSize } from './sizes.js';
import { outlineRows, readViewerData } from './viewer_data.js';
import { carriedLinks, carryLinks } from './carried_files.js';
import { createCopies } from './copies.js';
import { createLayout } from './layout.js';
import { listenToGestures } from './gestures.js';
import { createPlace } from './place.js';
import { createPrinting } from './print.js';
import { createPageExport } from './page_export.js';
import { createExportMenu } from './export_menu.js';
import { createToolbar } from './toolbar.js';
import { listenToKeys } from './keys.js';
import { createSidebar } from './sidebar.js';
import { createFindBar } from './find_bar.js';
import { createFindController } from './find.js';
import { createPictures } from './page_pictures.js';
import { createPageGrid } from './page_grid.js';

document.documentElement.classList.add('viewer-script');

function showMessage(text) {
  document.body.setAttribute('data-viewer', 'failed');
  document.body.replaceChildren(element('p', { id: 'viewer-message', role: 'alert' }, [text]));
}

// Returns the pages, each {k, box, host, width, height}: the page list of
// the data, or one page, the drawing shown whole, when it has no page groups.
function makePages(data, drawing) {
  var sizes = data.pages.length !== 0 ? data.pages : [wholeSize(drawing.skeleton.documentElement)];
  return sizes.map(function (size, index) {
    var k = index + 1;
    var host = element('div', { id: 'svg' + k });
    host.style.width = size.width + 'px';
    host.style.height = size.height + 'px';
    return {
      k: k,
      box: element('div', { class: 'page', 'data-page': String(k) }, [element('a', { name: 'page' + k }), host]),
      host: host,
      width: size.width,
      height: size.height,
    };
  });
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
// drawing's links to the files the document carries lead to those files.
function readSource(data) {
  var base64 = takeCarrier('source');
  if (base64 === null) throw new Error('the document holds no drawing');
  var bytes = decodeBase64(base64);
  var decoded = decodeText(bytes);
  var links = carriedLinks(data.files, decoded.encoding, takeCarrier);
  return {
    drawing: readDrawing(carryLinks(decoded.text, links)),
    original: new Blob([bytes], { type: 'image/svg+xml' }),
    encoding: decoded.encoding,
    language: encodingLanguage(decoded.encoding) || navigator.language || 'en',
  };
}

function start() {
  var data;
  var source;
  try {
    data = readViewerData();
    source = readSource(data);
  } catch (error) {
    showMessage('The drawing cannot be shown: ' + error.message);
    return;
  }
  var drawing = source.drawing;
  var bus = createEventBus();
  var words = wordsFor([navigator.language]);
  var pages = makePages(data, drawing);
  var area = element('main', { id: 'viewer' });
  pages.forEach(function (page) {
    page.host.setAttribute('lang', source.language);
    area.append(page.box);
  });
  var copies = createCopies({ drawing: drawing, pages: pages, words: words });
  var pictures = createPictures({ copies: copies });
  var sidebar = createSidebar({
    bus: bus, words: words, source: data.source, outline: outlineRows(data.outline, source.encoding), pages: pages,
    pictures: pictures,
  });
  if (sidebar.pagesHeading !== null) area.prepend(sidebar.pagesHeading);
  createPrinting({ bus: bus, pages: pages, copies: copies });
  createPageExport({
    bus: bus, drawing: drawing, pages: pages, original: source.original, source: data.source, language: source.language,
  });
  var exportMenu = createExportMenu({
    bus: bus, words: words, pageCount: pages.length, firefox: /\bFirefox\//.test(navigator.userAgent),
  });
  createFindController({ bus: bus, drawing: drawing, pages: pages, copies: copies, area: area });
  listenToKeys({ bus: bus, pageCount: pages.length });
  listenToGestures({ bus: bus, area: area });
  var toolbar = createToolbar({ bus: bus, words: words, pageCount: pages.length, extra: [exportMenu.toggle] });
  var place = createPlace({ bus: bus, words: words });
  // The pages last, since a printer counts whatever follows them.
  document.body.replaceChildren(toolbar.element, createFindBar({ bus: bus, words: words }), place.element,
    sidebar.element, createPageGrid({ bus: bus, words: words, pages: pages, pictures: pictures }),
    exportMenu.panel, area);
  toolbar.start();
  sidebar.start();
  createLayout({ bus: bus, pages: pages, area: area }).start(place.remembered());
  copies.start();
  document.body.setAttribute('data-viewer', 'ready');
}

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', start);
} else {
  start();
}
