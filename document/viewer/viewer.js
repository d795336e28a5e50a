// The viewer's start: riruride writes two lines before this script,
// "var  mPage=<page count>;" and "var  mSource=<the source's file: URL>;".
// The document carries the source's bytes, base64 encoded, in the element
// "source", and a box per page group (div.page, its element "svg"+k where
// copy k goes). The script decodes the bytes once, puts the pages beside
// the outline under a toolbar, and shows copy k in box k. The body's
// data-viewer attribute says "ready" once the pages can be shown, "failed"
// after a message.
//
// The script is copied into a script element of a Shift-JIS HTML document:
// keep it ASCII, and never write in it the tags of a script element or the
// start of an HTML comment (the build refuses them).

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

// Returns the pages of the document's boxes; a drawing without page groups
// gets one box, the drawing shown whole.
function readPages(drawing) {
  var boxes = Array.prototype.slice.call(document.querySelectorAll('div.page[data-page]'));
  if (boxes.length === 0 && mPage === 0) {
    var size = wholeSize(drawing.skeleton.documentElement);
    var box = element('div', { class: 'page', 'data-page': '1', 'data-width': String(size.width), 'data-height': String(size.height) },
      [element('a', { name: 'page1' }), element('div', { id: 'svg1' })]);
    boxes.push(box);
  }
  return boxes.map(function (box) {
    var k = Number(box.getAttribute('data-page'));
    var page = {
      k: k,
      box: box,
      host: box.querySelector('#svg' + k),
      width: Number(box.getAttribute('data-width')),
      height: Number(box.getAttribute('data-height')),
      copy: false,
    };
    page.host.style.width = page.width + 'px';
    page.host.style.height = page.height + 'px';
    return page;
  });
}

// Returns the decoded drawing; throws with the reason when there is none.
function readSource() {
  var carrier = document.getElementById('source');
  if (carrier === null) throw new Error('the document holds no drawing');
  var decoded = decodeText(decodeBase64(carrier.textContent));
  // The text is needed no more.
  carrier.remove();
  // A relative source path is relative to this document, as an embed's is.
  var drawing = readDrawing(resolveReferences(decoded.text, new URL(mSource, document.baseURI).href));
  drawing.language = encodingLanguage(decoded.encoding) || navigator.language || 'en';
  return drawing;
}

// Puts the toolbar, the find bar, the sidebar and the pages in place: the
// pages last, since a printer counts whatever follows them.
function buildShell(viewer) {
  var body = document.body;
  var stop = viewer.pages.length !== 0 && viewer.pages[0].box.parentNode === body ? viewer.pages[0].box : null;
  var before = [];
  for (var node = body.firstChild; node !== null && node !== stop; node = node.nextSibling) before.push(node);
  viewer.area = element('main', { id: 'viewer' });
  viewer.pages.forEach(function (page) {
    page.host.setAttribute('lang', viewer.drawing.language);
    viewer.area.append(page.box);
  });
  viewer.sidebarElement = makeSidebar(viewer, before);
  while (body.firstChild) body.firstChild.remove();
  body.append(makeToolbar(viewer), makeFindBar(viewer), viewer.sidebarElement, viewer.area);
}

function start() {
  var drawing;
  try {
    drawing = readSource();
  } catch (error) {
    showMessage('The drawing cannot be shown: ' + error.message);
    return;
  }
  var viewer = {
    drawing: drawing,
    words: wordsFor([navigator.language]),
    events: new EventTarget(),
    pages: null,
    live: new Set(),
  };
  viewer.pages = readPages(drawing);
  buildShell(viewer);
  readTitles(drawing.skeleton);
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
