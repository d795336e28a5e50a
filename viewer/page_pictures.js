// Pictures of pages, small enough to keep many: each page's inert copy
// (copies.js) written out as an SVG image of the page's size and shown by an
// <img> from a blob URL. A browser draws an SVG image without running any of
// its scripts or loading anything it refers to outside itself, so a picture
// can never act, whatever the drawing holds. Every page gets a picture of
// its inert copy, also one shown in a sandboxed frame once the reader runs
// the drawing's scripts; a page whose copy does not parse gets none.
//
// createPictures({copies}) -> {make(page, done)}
//   make(page, done) returns the page's picture, an <img> that calls done()
//   once it has loaded or failed, or null when the page gets none.

import { SVG_NS } from './dom.js';

// What the copies' style rules say for the drawing's root (copy_tree.js),
// and what names that root in a picture, where it is the one child of the
// picture's own root.
var COPY_ROOT = ':host > *';
var PICTURE_ROOT = ':root > *';

// Returns the text of an SVG image `width` x `height` pixels that shows
// `copyText`, the markup of a copy's root, as the page shows it: in a view of
// the page's size, scaled as a whole to whatever size the image is drawn at.
export function pictureText(copyText, width, height) {
  return '<svg xmlns="' + SVG_NS + '" width="' + width + '" height="' + height +
    '" viewBox="0 0 ' + width + ' ' + height + '">' + copyText + '\x3C/svg>';
}

// Makes the style rules under `root` that name the copy's root name it again
// in the picture.
function selectRootInPicture(root) {
  Array.prototype.forEach.call(root.getElementsByTagNameNS(SVG_NS, 'style'), function (style) {
    if (style.textContent.indexOf(COPY_ROOT) !== -1) style.textContent = style.textContent.split(COPY_ROOT).join(PICTURE_ROOT);
  });
}

export function createPictures(parts) {
  var copies = parts.copies;
  var serializer = new XMLSerializer();

  function make(page, done) {
    var root = copies.pictureCopy(page);
    if (root === null) return null;
    selectRootInPicture(root);
    var text = pictureText(serializer.serializeToString(root), page.width, page.height);
    var address = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml;charset=utf-8' }));
    var picture = document.createElement('img');
    picture.alt = '';
    picture.decoding = 'async';
    function loaded() {
      picture.removeEventListener('load', loaded);
      picture.removeEventListener('error', loaded);
      URL.revokeObjectURL(address);
      done();
    }
    picture.addEventListener('load', loaded);
    picture.addEventListener('error', loaded);
    picture.src = address;
    return picture;
  }

  return { make: make };
}
