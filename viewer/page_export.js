// Taking pages out, offline: page k as an SVG file of its own
// (page_extract.js), page k as a PNG picture at a scale the reader chooses
// on a white or transparent ground, and the whole drawing as the bytes that
// were read. A file is saved through a link that downloads it; before that
// the document hears a cancelable "viewersave" event whose detail is {name,
// blob}, so that a page that embeds the viewer can save the file its own
// way (and cancel the download).
//
// The picture is the page's file drawn by an <img> onto a canvas: an SVG
// shown as an image runs no script and loads nothing outside it.
//
// createPageExport({bus, drawing, pages, original, source, language}):
//   `original` is the Blob of the source's bytes, `source` its path;
//   hears savepage {page, format, scale, ground} and savedrawing; raises
//   savefailed {message} when a file cannot be made.

import { parseDrawing } from './markup.js';
import { activeParts, removeActiveParts } from './inert.js';
import { extractPage, pageFileName } from './page_extract.js';

// The scales a picture is saved at: pixels per CSS pixel (96 to the inch).
export var PICTURE_SCALES = { '1x': 1, '2x': 2, '300dpi': 300 / 96 };

var SVG_TYPE = 'image/svg+xml';

// Returns the text of the page's file as a check of it parsed: the text
// itself when nothing in it would act, else the parsed file without those
// parts (an entity of the prolog may hold markup that the text does not
// show). Throws when the file does not parse.
function inertFile(text) {
  var file = parseDrawing(text);
  var acting = activeParts(file.documentElement);
  if (acting.length === 0) return text;
  removeActiveParts(acting);
  return new XMLSerializer().serializeToString(file);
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
    image.onerror = function () { reject(new Error('the page cannot be drawn as a picture')); };
    image.src = address;
  }).finally(function () { URL.revokeObjectURL(address); });
}

// Returns a promise of the PNG blob of the canvas.
function pngOf(canvas) {
  return new Promise(function (resolve, reject) {
    canvas.toBlob(function (blob) {
      if (blob === null) reject(new Error('the picture is too large for this browser'));
      else resolve(blob);
    }, 'image/png');
  });
}

export function createPageExport(parts) {
  var bus = parts.bus;
  var drawing = parts.drawing;
  var pages = parts.pages;

  function pageFile(k) {
    var page = pages[k - 1];
    return inertFile(extractPage(drawing, k, page, parts.language));
  }

  function svgBlob(k) {
    return new Blob([pageFile(k)], { type: SVG_TYPE });
  }

  function pngBlob(k, scale, ground) {
    var size = pictureSize(pages[k - 1], scale);
    return svgImage(pageFile(k)).then(function (image) {
      var canvas = document.createElement('canvas');
      canvas.width = size.width;
      canvas.height = size.height;
      var context = canvas.getContext('2d');
      if (ground !== 'transparent') {
        context.fillStyle = '#fff';
        context.fillRect(0, 0, size.width, size.height);
      }
      context.drawImage(image, 0, 0, size.width, size.height);
      return pngOf(canvas);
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

  function fail(error) {
    bus.dispatch('savefailed', { message: error.message });
  }

  bus.on('savepage', function (details) {
    var k = details.page;
    if (!(k >= 1 && k <= pages.length)) return;
    if (details.format === 'png') {
      var scale = PICTURE_SCALES[details.scale] || 1;
      var suffix = scale === 1 ? '' : '-' + details.scale;
      pngBlob(k, scale, details.ground).then(function (blob) {
        save(pageFileName(parts.source, k, 'png', suffix), blob);
      }).catch(fail);
      return;
    }
    try {
      save(pageFileName(parts.source, k, 'svg'), svgBlob(k));
    } catch (error) {
      fail(error);
    }
  });
  bus.on('savedrawing', function () {
    var name = String(parts.source || 'drawing.svg').split(/[\\/]/).pop() || 'drawing.svg';
    save(name, parts.original);
  });
}
