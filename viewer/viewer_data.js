// The viewer's data, as riruride hands it over once: a JSON object in the
// element "viewer-data" (document/viewer_data.h): the source's file name, how
// many links of pictures lead to the network (networkPictures), the files
// the document carries with the spellings that link them (carried_files.js),
// the pages with their sizes, and the outline, a flat list of entries with
// their titles and depths. A title and a
// spelling hold the source's bytes, one character per byte; a title reads as
// the drawing means it once decoded in the drawing's encoding, with its
// character references resolved.

import { decodeEntities } from './markup.js';

// Returns the object in the element "viewer-data"; throws when there is none.
export function readViewerData() {
  var carrier = document.getElementById('viewer-data');
  if (carrier === null) throw new Error('the document holds no page list');
  return JSON.parse(carrier.textContent);
}

// Returns the text that the `characters` (one per byte) give by `decoder`.
function decoded(characters, decoder) {
  var bytes = new Uint8Array(characters.length);
  for (var i = 0; i < characters.length; i += 1) bytes[i] = characters.charCodeAt(i);
  return decoder.decode(bytes);
}

// Returns the text that the `characters` (one per byte) give in `encoding`.
export function charactersText(characters, encoding) {
  return decoded(characters, new TextDecoder(encoding));
}

// Returns the title that the `characters` give by `decoder`, as titleText.
function readTitle(characters, decoder) {
  return decodeEntities(decoded(characters, decoder).replace(/[\t\n\r]/g, ' '));
}

// Returns the title that the `characters` (one per byte) give in `encoding`:
// its character references resolved, its tabs and line breaks blanks, as an
// XML attribute's value reads.
export function titleText(characters, encoding) {
  return readTitle(characters, new TextDecoder(encoding));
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
