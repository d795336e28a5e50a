// The drawing: its text, its page groups, which of them copies may empty,
// and the skeleton, the drawing parsed with every page group emptied.
//
// A large drawing takes seconds to parse whole, so it is never parsed as one
// document. The text is read once for its tags; the page groups are found in
// it, and the rest, with each group emptied, is parsed as SVG: that finds the
// errors outside the pages.

import { findPageGroups, parseDrawing, rootOf, withEmptyPages } from './markup.js';
import { STYLE_SHEET, removableGroups } from './copy_text.js';

// A style rule that names the document's root. (Not global: test() keeps no
// place between calls.)
export var ROOT_SELECTOR = /:root\b/;

// Returns the drawing made from the decoded text: its page groups, which of
// them copies may empty, whether emptied groups must stay in place for the
// drawing's style sheets, its root's start, and the skeleton: the drawing
// parsed with every page group emptied. Throws when the tags do not nest or
// the skeleton does not parse.
export function readDrawing(text) {
  var groups = findPageGroups(text);
  return {
    text: text,
    groups: groups,
    removable: removableGroups(text, groups),
    keepsPlaces: STYLE_SHEET.test(text),
    namesRoot: ROOT_SELECTOR.test(text),
    paintsBackground: /background/i.test(text),
    root: rootOf(text),
    skeleton: parseDrawing(withEmptyPages(text, groups)),
  };
}
