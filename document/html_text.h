#ifndef RIRURIDE_DOCUMENT_HTML_TEXT_H_
#define RIRURIDE_DOCUMENT_HTML_TEXT_H_

// Text from the drawing or the command line written into HTML as text, never
// as markup: the characters that would open a tag or end an attribute value
// are written as character references.

#include <string_view>

#include "stream/text_file.h"

namespace html_text {

// Writes a title taken from the drawing: each '<' as "&lt;", every other
// byte as it is (an '&' stays, so that the drawing's own references read as
// they do in the drawing).
void write_title(text_file::TextWriter& out, std::string_view title);

// Writes a path, as text or inside a double-quoted attribute value: each '"',
// '<' and '>' as "&quot;", "&lt;" and "&gt;", every other byte as it is.
void write_path(text_file::TextWriter& out, std::string_view path);

}  // namespace html_text

#endif  // RIRURIDE_DOCUMENT_HTML_TEXT_H_
