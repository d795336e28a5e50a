#ifndef RIRURIDE_FUZZ_DOCUMENT_SHAPE_H_
#define RIRURIDE_FUZZ_DOCUMENT_SHAPE_H_

// The rules that every viewer document keeps, whatever its source held: the
// head rows, the page bar or the outline, one embed line per page numbered
// from 1, the tail, and CR before every LF; and in a standalone document, the
// viewer's data as well-formed JSON. The fuzz target checks every
// document against them; riruride_check_document offers the same check to
// the test scripts.

#include <string>
#include <string_view>

namespace document_shape {

struct Shape {
  bool kept = false;          // every rule holds
  std::string broken;         // otherwise: the rule, where, and the bytes near it
  long long page_count = 0;   // the document's mPage
  bool outline = false;       // a table of contents instead of the plain page bar
};

// Checks `document`, written for a source whose path reads `source` in it.
Shape check(std::string_view document, std::string_view source);

// Checks the viewer's data in a standalone `document`: one JSON object, well
// formed, between the element's start and its end, whose pages are numbered
// from 1 in order. Returns the shape with the page count.
Shape check_viewer_data(std::string_view document);

// Returns `bytes` with everything but printable ASCII as \xNN.
std::string printable(std::string_view bytes);

}  // namespace document_shape

#endif  // RIRURIDE_FUZZ_DOCUMENT_SHAPE_H_
