// The viewer's data, as riruride hands it over once: a JSON object in the
// element "viewer-data" (document/viewer_data.h): the source's path and URL,
// the pages with their sizes, and the outline, a flat list of entries with
// their titles and depths. A title holds
// the source's bytes, one character per byte; it reads as the drawing means
// it once decoded in the drawing's encoding, with its character references
// resolved.

import { decodeEntities } from './markup.js';

// Returns the object in the element "viewer-data"; throws when there is none.
export function readViewerData() {
  var carrier = document.getElementById('viewer-data');
  if (carrier === null) throw new Error('the document holds no page list');
  return JSON.parse(carrier.textContent);
}

// Returns the title that the `characters` (one per byte) give in `encoding`:
// its character references resolved, its tabs and line breaks blanks, as an
// XML attribute's value reads.
export function titleText(characters, encoding) {
  return readTitle(characters, new TextDecoder(encoding));
}

function readTitle(characters, decoder) {
  var bytes = new Uint8Array(characters.length);
  for (var i = 0; i < characters.length; i += 1) bytes[i] = characters.charCodeAt(i);
  return decodeEntities(decoder.decode(bytes).replace(/[\t\n\r]/g, ' '));
}

// Returns the outline's entries in their order, each {page, title, depth}
// with its title read and its depth of nesting (0 at the top), as the data
// lists them; null when the pages have no titles.
export function outlineRows(entries, encoding) {
  if (entries === null) return null;
  var decoder = new TextDecoder(encoding);
  return entries.map(function (entry) {
    return { page: entry.page, title: readTitle(entry.title, decoder), depth: entry.depth };
  });
}
