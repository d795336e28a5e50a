#ifndef RIRURIDE_DOCUMENT_VIEWER_DATA_H_
#define RIRURIDE_DOCUMENT_VIEWER_DATA_H_

// What the standalone viewer's script is given: one JSON object, written once
// into the document,
//   {"source": the source's file name (no folder) as text,
//    "networkPictures": how many links of pictures and fonts lead to the
//      network (http:, https:, //host), none of them carried,
//    "files": [{"refs": [spelling, ...], "type": media type,
//               "carrier": "file-N"}, ...],
//    "pages": [{"number": k, "width": w, "height": h}, ...],
//    "outline": [{"page": k, "title": t, "depth": d}, ...] or null}
// A file of "files" is one the drawing links as a picture or a font, carried
// in base64 in the element whose id is its "carrier" (carried_files.h); its
// "refs" are every spelling in the drawing that leads to it, each as the
// source's bytes, one character per byte (UTF-16 sources: two per
// character), in the drawing's own encoding, character references not yet
// resolved: the script reads them as it reads the drawing, and puts the file
// where the drawing names it by one of them.
// The pages are the page groups in source order, k from 1, each with the
// width and height its line gives (character_scan.h). The outline is a flat
// list of the entries in source order, the k-th entry linking to page k,
// each with its depth of nesting: the lists of children open when it
// starts, 0 at the top (an end without an open list is passed over; lists
// left open at the end close there). It is null when no entry has a title
// other than "New Page", whose title is "". A title
// holds the source's bytes, one character per byte, in the source's own
// encoding: the script decodes it as it decodes the drawing. The page list
// and the outline are written to their fragments during the scan, and
// copied into the object afterwards.

#include <string>
#include <string_view>

#include "document/carried_files.h"
#include "document/page_list.h"
#include "scan/link_scan.h"
#include "stream/text_file.h"

namespace viewer_data {

// Scans the whole open `source` by characters (character_scan.h), writing the
// members of "pages" to `pages` and those of "outline" to `outline`, and
// returns the page count and whether no entry has a title of its own. With
// `references`, the files the drawing links are kept there (link_scan.h).
// Stops at the end of the source or at a read error (source.failed()).
page_list::ScanResult write_fragments(text_file::ByteReader& source, text_file::TextWriter& pages,
                                      text_file::TextWriter& outline,
                                      link_scan::References* references = nullptr);

struct DataInputs {
  std::string_view source_json;  // the source's file name, inside a JSON string
  page_list::ScanResult scan;
  const char* pages_name = nullptr;
  const char* outline_name = nullptr;
  // The files carried and the references that lead to them; none when null.
  const carried_files::Outcome* carried = nullptr;
  const link_scan::References* references = nullptr;
};

// Writes the object, the fragments copied in (the outline only when there is
// one). Returns false, with the reason in `error`, when a fragment could not
// be read.
bool write_object(text_file::TextWriter& document, const DataInputs& inputs, std::string* error);

}  // namespace viewer_data

#endif  // RIRURIDE_DOCUMENT_VIEWER_DATA_H_
