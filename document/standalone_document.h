#ifndef RIRURIDE_DOCUMENT_STANDALONE_DOCUMENT_H_
#define RIRURIDE_DOCUMENT_STANDALONE_DOCUMENT_H_

// The standalone viewer document, in UTF-8: it carries the source's bytes
// (base64), the viewer's data (viewer_data.h) and the script that draws from
// them one copy per page, so that it needs nothing beyond what browsers allow
// a page opened from disk. The bytes come first, in the head, so that they
// can be written as the source is scanned; the rest follows once the scan is
// done. Where no script runs, the body says what the file is and what it
// needs.

#include <string>
#include <string_view>

#include "document/viewer_data.h"
#include "stream/text_file.h"

namespace standalone_document {

// Returns `utf8_path` as HTML text that reads right in any document encoding:
// printable ASCII but < > & " ' as it is, every other character as a decimal
// character reference. A byte that starts no valid UTF-8 sequence reads as
// U+FFFD.
std::string path_as_html_text(std::string_view utf8_path);

// Returns the file: URL of `utf8_path`, every byte but ASCII letters, digits,
// - . _ ~ / and a drive's colon percent-encoded. When `separator` is a
// backslash, every backslash of the path is a slash in the URL. A path that starts with two slashes names a
// share (file://server/share/...); one that names no root or drive stays a
// relative URL, as the default document's embeds are.
std::string path_as_file_url(std::string_view utf8_path, char separator);

// Writes the document up to the source's bytes: the head with the title
// naming `path_text` (the path as HTML text) and the viewer's style sheet,
// and the start of the element that carries the bytes.
void write_opening(text_file::TextWriter& document, std::string_view path_text);

// Writes the document after the source's bytes: the end of their element,
// the viewer's data, the script, and the body with its message for a browser
// that runs no script, naming `path_text`. Returns false, with the reason in
// `error`, when a fragment could not be read.
bool write_closing(text_file::TextWriter& document, const viewer_data::DataInputs& data,
                   std::string_view path_text, std::string* error);

}  // namespace standalone_document

#endif  // RIRURIDE_DOCUMENT_STANDALONE_DOCUMENT_H_
