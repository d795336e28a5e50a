// Taking pages out, offline: page k as an SVG file of its own
// (page_extract.js), page k as a PNG picture at a scale the reader chooses
// on a white or transparent ground, and the whole drawing as the bytes that
// were read. A file is saved through a link that downloads it; before that
// the document hears a cancelable "viewersave" event whose detail is {name,
// blob}, so that a page that embeds the viewer can save the file its own
// way (and cancel the download).
//
// The page's file is handed on, and is opened by itself: it is written from
// its parsed tree, not from the drawing's text. The tree has the entities
// and the attribute defaults of the drawing's declarations resolved into it,
// loses what would act (inert.js), every processing instruction (a style
// sheet by XSLT among them) and the document type, and keeps of the
// drawing's outline the page's own entry alone, as page 1.
//
// The picture is the page's file drawn by an <img> onto a canvas: an SVG
// shown as an image runs no script and loads nothing outside it.
//
// createPageExport({bus, words, drawing, pages, original, source, language}):
//   `original` is the Blob of the source's bytes, `source` its path,
//   `language` the drawing's (drawing.js); hears savepage {page, format,
//   scale, ground} and savedrawing; raises savefailed {message}, the reason
//   in the words of the interface, whenever a file cannot be made.

import { parseDrawing } from './markup.js';
import { activeParts, removeActiveParts } from './inert.js';
import { extractPage, pageFileName } from './page_extract.js';
import { fill } from './strings.js';

// The scales a picture is saved at: pixels per CSS pixel (96 to the inch).
export var PICTURE_SCALES = { '1x': 1, '2x': 2, '300dpi': 300 / 96 };

// The largest canvas the browsers draw: a side and an area, in pixels.
var LONGEST_CANVAS_SIDE = 32767;
var LARGEST_CANVAS_AREA = 16384 * 16384;

var SVG_TYPE = 'image/svg+xml';
var XML_HEAD = '<?xml version="1.0" encoding="UTF-8"?>';

// Returns an Error whose `reason` names what failed (a key of
// reasonText), with `detail` as its message.
function failure(reason, detail) {
  var error = new Error(detail || reason);
  error.reason = reason;
  return error;
}

// Returns why a file of page k cannot be made, in `words`.
function reasonText(words, error, k) {
  switch (error.reason) {
    case 'unread': return fill(words.pageUnread, k);
    case 'large': return fill(words.pageTooLarge, k);
    case 'parse': return fill(words.saveNotParsed, error.message);
    case 'picture': return words.savePictureFailed;
    case 'canvas': return words.saveTooLarge;
    default: return fill(words.saveOther, error.message);
  }
}

// Keeps, of the outline's entries under `root` (the elements "page" with a
// title, one per page in order, as riruride reads them), the k-th alone, in
// the place of the first, as the entry of page 1 without entries inside it.
function keepOwnEntry(root, k) {
  var entries = Array.prototype.filter.call(root.getElementsByTagNameNS('*', 'page'), function (entry) {
    return entry.hasAttribute('title');
  });
  if (entries.length === 0) return;
  var own = entries[k - 1] || null;
  if (own !== null) {
    Array.prototype.slice.call(own.getElementsByTagNameNS('*', 'page')).forEach(function (inner) { inner.remove(); });
    own.setAttribute('num', '1');
    if (own !== entries[0]) entries[0].parentNode.insertBefore(own, entries[0]);
  }
  entries.forEach(function (entry) {
    if (entry !== own && entry.parentNode !== null) entry.remove();
  });
}

// Returns the nodes of `file` that are processing instructions.
function instructionsOf(file) {
  var found = [];
  var walker = file.createTreeWalker(file, NodeFilter.SHOW_PROCESSING_INSTRUCTION);
  while (walker.nextNode()) found.push(walker.currentNode);
  return found;
}

// Returns the text of page k's file made from `text` (extractPage's):
// parsed, without what would act, without processing instructions and the
// document type, with the page's own outline entry, written with the XML
// declaration alone before its root (and the comments beside it). Throws a
// failure "parse" when the text does not parse.
export function finishedFile(text, k) {
  var file;
  try {
    file = parseDrawing(text);
  } catch (error) {
    throw failure('parse', error.message);
  }
  removeActiveParts(activeParts(file.documentElement));
  instructionsOf(file).forEach(function (instruction) { instruction.remove(); });
  keepOwnEntry(file.documentElement, k);
  var serializer = new XMLSerializer();
  var pieces = [XML_HEAD];
  Array.prototype.forEach.call(file.childNodes, function (node) {
    if (node.nodeType === Node.ELEMENT_NODE || node.nodeType === Node.COMMENT_NODE) {
      pieces.push('\n', serializer.serializeToString(node));
    }
  });
  pieces.push('\n');
  return pieces.join('');
}

// Returns {width, height} in pixels of the page's picture at `scale`.
export function pictureSize(page, scale) {
  return { width: Math.max(1, Math.round(page.width * scale)), height: Math.max(1, Math.round(page.height * scale)) };
}

// Returns a promise of the image of the SVG text, decoded.
function svgImage(text) {
  var address = URL.createObjectURL(new Blob([text], { type: SVG_TYPE }));
  var image = new Image();
  return new Promise(function (resolve, reject) {
    image.onload = function () { resolve(image); };
    image.onerror = function () { reject(failure('picture')); };
    image.src = address;
  }).finally(function () { URL.revokeObjectURL(address); });
}

// Returns a promise of the PNG blob of the canvas.
function pngOf(canvas) {
  return new Promise(function (resolve, reject) {
    canvas.toBlob(function (blob) {
      if (blob === null) reject(failure('canvas'));
      else resolve(blob);
    }, 'image/png');
  });
}

// Returns a canvas of `size` with the image drawn on it, on white unless the
// ground is transparent; throws a failure "canvas" when the browser makes
// no such canvas, "picture" when it cannot draw the image.
function drawnCanvas(image, size, ground) {
  if (size.width > LONGEST_CANVAS_SIDE || size.height > LONGEST_CANVAS_SIDE ||
    size.width * size.height > LARGEST_CANVAS_AREA) throw failure('canvas');
  var canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  var context = canvas.getContext('2d');
  if (context === null) throw failure('canvas');
  if (ground !== 'transparent') {
    context.fillStyle = '#fff';
    context.fillRect(0, 0, size.width, size.height);
  }
  try {
    context.drawImage(image, 0, 0, size.width, size.height);
  } catch (error) {
    throw failure('picture');
  }
  return canvas;
}

export function createPageExport(parts) {
  var bus = parts.bus;
  var drawing = parts.drawing;
  var pages = parts.pages;

  // Returns the text of page k's file; throws a failure.
  function pageFile(k) {
    var problem = drawing.problems[k - 1];
    if (problem) throw failure(problem);
    return finishedFile(extractPage(drawing, k, pages[k - 1], parts.language), k);
  }

  // Returns a promise of the PNG blob of page k.
  function pngBlob(k, scale, ground) {
    return new Promise(function (resolve) { resolve(svgImage(pageFile(k))); }).then(function (image) {
      return pngOf(drawnCanvas(image, pictureSize(pages[k - 1], scale), ground));
    });
  }

  // Hands the file to the page's listeners, then, unless one cancels, to the
  // browser's downloads.
  function save(name, blob) {
    var event = new CustomEvent('viewersave', { detail: { name: name, blob: blob }, cancelable: true });
    if (!document.dispatchEvent(event)) return;
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    // The download has its own reference once it starts.
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  function failed(k) {
    return function (error) {
      bus.dispatch('savefailed', { message: reasonText(parts.words, error, k) });
    };
  }

  bus.on('savepage', function (details) {
    var k = details.page;
    if (!(k >= 1 && k <= pages.length)) return;
    if (details.format === 'png') {
      var scale = PICTURE_SCALES[details.scale] || 1;
      var suffix = scale === 1 ? '' : '-' + details.scale;
      pngBlob(k, scale, details.ground).then(function (blob) {
        save(pageFileName(parts.source, k, 'png', suffix), blob);
      }).catch(failed(k));
      return;
    }
    try {
      save(pageFileName(parts.source, k, 'svg'), new Blob([pageFile(k)], { type: SVG_TYPE }));
    } catch (error) {
      failed(k)(error);
    }
  });
  bus.on('savedrawing', function () {
    var name = String(parts.source || 'drawing.svg').split(/[\\/]/).pop() || 'drawing.svg';
    try {
      save(name, parts.original);
    } catch (error) {
      failed(0)(error);
    }
  });
}
