// The viewer's start. The document carries the source's bytes, base64
// encoded, in the element "source", and the viewer's data (viewer_data.js).
// The script decodes the bytes once, puts one box per page beside the
// outline under a toolbar, and shows copy k in box k. The body's data-viewer
// attribute says "ready" once the pages can be shown, "failed" after a
// message. Until the script takes the body over, the body tells a reader
// whose browser runs no script what the file needs; a browser that runs the
// script never shows that.
//
// The script is copied into a script element: keep it ASCII, and never write
// in it the tags of a script element or the start of an HTML comment (the
// build refuses them).

document.documentElement.classList.add('viewer-script');

function showMessage(text) {
  document.body.setAttribute('data-viewer', 'failed');
  var message = document.createElement('p');
  message.id = 'viewer-message';
  message.setAttribute('role', 'alert');
  message.textContent = text;
  var area = document.getElementById('viewer');
  if (area) area.prepend(message);
  else document.body.prepend(message);
}

// Returns the pages, each with its box: the page list of the data, or one
// page, the drawing shown whole, when it has no page groups.
function makePages(data, drawing) {
  var sizes = data.pages.length !== 0 ? data.pages : [wholeSize(drawing.skeleton.documentElement)];
  return sizes.map(function (size, index) {
    var k = index + 1;
    var host = element('div', { id: 'svg' + k });
    var page = {
      k: k,
      box: element('div', { class: 'page', 'data-page': String(k) }, [element('a', { name: 'page' + k }), host]),
      host: host,
      width: size.width,
      height: size.height,
      copy: false,
    };
    host.style.width = page.width + 'px';
    host.style.height = page.height + 'px';
    return page;
  });
}

// Returns the decoded drawing; throws with the reason when there is none.
function readSource(data) {
  var carrier = document.getElementById('source');
  if (carrier === null) throw new Error('the document holds no drawing');
  var decoded = decodeText(decodeBase64(carrier.textContent));
  // The text is needed no more.
  carrier.remove();
  // A relative source path is relative to this document, as an embed's is.
  var drawing = readDrawing(resolveReferences(decoded.text, new URL(data.url, document.baseURI).href));
  drawing.encoding = decoded.encoding;
  drawing.language = encodingLanguage(decoded.encoding) || navigator.language || 'en';
  return drawing;
}

// Puts the toolbar, the find bar, the sidebar and the pages in place of what
// the body held: the pages last, since a printer counts whatever follows them.
function buildShell(viewer) {
  viewer.area = element('main', { id: 'viewer' });
  viewer.pages.forEach(function (page) {
    page.host.setAttribute('lang', viewer.drawing.language);
    viewer.area.append(page.box);
  });
  viewer.sidebarElement = makeSidebar(viewer);
  document.body.replaceChildren(makeToolbar(viewer), makeFindBar(viewer), viewer.sidebarElement, viewer.area);
}

function start() {
  var data;
  var drawing;
  try {
    data = readViewerData();
    drawing = readSource(data);
  } catch (error) {
    document.body.replaceChildren();
    showMessage('The drawing cannot be shown: ' + error.message);
    return;
  }
  var viewer = {
    drawing: drawing,
    source: data.source,
    outline: outlineRows(data.outline, drawing.encoding),
    words: wordsFor([navigator.language]),
    events: new EventTarget(),
    pages: makePages(data, drawing),
    live: new Set(),
  };
  buildShell(viewer);
  setUpSidebar(viewer);
  setUpPrinting(viewer);
  handleKeys(viewer);
  startLayout(viewer);
  viewer.showControls();
  markCurrent(viewer);
  viewer.copies = keepCopiesNearView(viewer);
  document.body.setAttribute('data-viewer', 'ready');
}

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', start);
} else {
  start();
}
