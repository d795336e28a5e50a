// The viewer's data, as riruride hands it over once: a JSON object in the
// element "viewer-data" (document/viewer_data.h): the source's file name, how
// many links of pictures lead to the network (networkPictures), the files
// the document carries with the spellings that link them (carried_files.js),
// the pages with their sizes, and the outline with its titles. A title and a
// spelling hold the source's bytes, one character per byte; a title reads as
// the drawing means it once decoded in the drawing's encoding, with its
// character references resolved.

import { decodeEntities } from './find_text.js';

// Returns the object in the element "viewer-data"; throws when there is none.
export function readViewerData() {
  var carrier = document.getElementById('viewer-data');
  if (carrier === null) throw new Error('the document holds no page list');
  return JSON.parse(carrier.textContent);
}

// Returns the text that the `characters` (one per byte) give in `encoding`.
export function charactersText(characters, encoding) {
  var bytes = new Uint8Array(characters.length);
  for (var i = 0; i < characters.length; i += 1) bytes[i] = characters.charCodeAt(i);
  return new TextDecoder(encoding).decode(bytes);
}

// Returns the title that the `characters` (one per byte) give in `encoding`:
// its character references resolved, its tabs and line breaks blanks, as an
// XML attribute's value reads.
export function titleText(characters, encoding) {
  return decodeEntities(charactersText(characters, encoding).replace(/[\t\n\r]/g, ' '));
}

// Returns the outline's entries in their order, each {page, title, depth}
// with its title read and its depth of nesting (0 at the top); null when the
// pages have no titles. Any depth of nesting is read.
export function outlineRows(entries, encoding) {
  if (entries === null) return null;
  var rows = [];
  var lists = [{ entries: entries, next: 0 }];
  while (lists.length !== 0) {
    var list = lists[lists.length - 1];
    if (list.next === list.entries.length) {
      lists.pop();
      continue;
    }
    var entry = list.entries[list.next++];
    rows.push({ page: entry.page, title: titleText(entry.title, encoding), depth: lists.length - 1 });
    if (entry.children && entry.children.length !== 0) lists.push({ entries: entry.children, next: 0 });
  }
  return rows;
}
