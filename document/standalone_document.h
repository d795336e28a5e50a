#ifndef RIRURIDE_DOCUMENT_STANDALONE_DOCUMENT_H_
#define RIRURIDE_DOCUMENT_STANDALONE_DOCUMENT_H_

// The standalone viewer document, in UTF-8: it carries the source's bytes
// (base64), the pictures and fonts the drawing links (carried_files.h), the
// viewer's data (viewer_data.h) and the script that draws from them one copy
// per page, so that it needs nothing beyond what browsers allow a page
// opened from disk. Its head declares a policy that lets it load nothing from
// outside itself. It names the source by its file name alone, no folder. The
// bytes come first, in the head, so that they can be written as the source
// is scanned; the rest follows once the scan is done. Where no script runs,
// the body says what the file is and what it needs.

#include <string>
#include <string_view>

#include "document/viewer_data.h"
#include "stream/text_file.h"

namespace standalone_document {

// The policy of the document's head: it runs its own script and style, shows
// pictures and fonts it carries (data:) or makes (blob:), frames of blob:
// documents, and pictures of the network only when the script shows them on
// the reader's request; nothing else loads, file: included.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "img-src data: blob: http: https:; font-src data: blob:; media-src data: blob:; "
    "frame-src blob:; child-src blob:; form-action 'none'; base-uri 'none'";

// Returns `utf8_text` as HTML text that reads right in any document encoding:
// printable ASCII but < > & " ' as it is, every other character as a decimal
// character reference. A byte that starts no valid UTF-8 sequence reads as
// U+FFFD.
std::string path_as_html_text(std::string_view utf8_text);

// Returns the file name at the end of `path`, after its last `separator` (and
// on Windows, `separator` '\\', after its last slash too).
std::string_view file_name(std::string_view path, char separator);

// Writes the document up to the source's bytes: the head with its policy,
// the title naming `name_text` (the source's file name as HTML text) and the
// viewer's style sheet, and the start of the element that carries the bytes.
void write_opening(text_file::TextWriter& document, std::string_view name_text);

// Ends the element of the source's bytes; the carried files follow.
void end_source(text_file::TextWriter& document);

// Writes the rest of the document: the viewer's data, the script, and the
// body with its message for a browser that runs no script, naming
// `name_text`. Returns false, with the reason in `error`, when a fragment
// could not be read.
bool write_closing(text_file::TextWriter& document, const viewer_data::DataInputs& data,
                   std::string_view name_text, std::string* error);

}  // namespace standalone_document

#endif  // RIRURIDE_DOCUMENT_STANDALONE_DOCUMENT_H_
