/*
 * Turns one character scan of the source into two JSON fragment files, one of page sizes and one
 * of outline entries, written as the scan's events arrive. The data object is built from them
 * afterwards. write_fragments returns the page count, plus whether no entry had a title, which
 * also holds with no entries. write_object, called after the scan with the fragments' file names,
 * copies the pages fragment into "pages". It copies the outline fragment into "outline" only when
 * some entry had a title, and otherwise writes null there.
 */
#include "document/viewer_data.h"

#include <climits>

#include "document/json_text.h"
#include "scan/character_scan.h"

namespace viewer_data {
namespace {

// Writes the length as a JSON number: its whole part, then its fraction
// without trailing zeros.
void write_length(text_file::TextWriter& out, const character_scan::Length& length) {
  // Trailing zeros are cut from the fraction. For example, whole 3 with fraction "50" gives "3.5",
  // and fraction "00" gives just "1".
  out.write_number(length.whole);
  std::size_t digits = length.fraction_digits;
  while (digits != 0 && length.fraction[digits - 1] == '0') --digits;
  if (digits == 0) return;
  out.write_bytes(".");
  out.write_bytes(std::string_view(length.fraction.data(), digits));
}

void write_page(text_file::TextWriter& pages, int number, const character_scan::PageSize& size) {
  // Only pages after the first get a leading ",\r\n", so the fragment is a bare list that
  // write_object wraps in brackets; this relies on numbering from 1.
  if (number > 1) pages.write_bytes(",\r\n");
  pages.write_bytes("{\"number\":");
  pages.write_number(number);
  pages.write_bytes(",\"width\":");
  write_length(pages, size.width);
  pages.write_bytes(",\"height\":");
  write_length(pages, size.height);
  pages.write_bytes("}");
}

// The outline as it is written: the entries written so far, how many lists
// of children are open (the depth of the next entry), and whether every
// title so far is "New Page".
struct OutlineWriter {
  text_file::TextWriter* out = nullptr;
  int entries = 0;
  long long open_lists = 0;
  bool plain_page_bar = true;
};

void start_entry(OutlineWriter& outline) {
  if (outline.entries != 0) outline.out->write_bytes(",\r\n");
  // Capped so it cannot overflow; any entries past INT_MAX all repeat that number.
  if (outline.entries < INT_MAX) ++outline.entries;
  outline.out->write_bytes("{\"page\":");
  outline.out->write_number(outline.entries);
  outline.out->write_bytes(",\"title\":\"");
}

void end_entry(OutlineWriter& outline, const character_scan::Event& event) {
  // Once any entry has a title, the flag stays false for the rest of the scan.
  if (!event.untitled) outline.plain_page_bar = false;
  outline.out->write_bytes("\",\"depth\":");
  // The depth written is the number of lists open before this entry's own children. For example, a
  // parent is written at depth 0, its first child at depth 1, and after the kOutlineEnd that
  // closes that list, the next entry is at depth 0 again.
  outline.out->write_number(outline.open_lists);
  outline.out->write_bytes("}");
  if (event.has_children) ++outline.open_lists;
}

// Closes the innermost list of children; an end without an open list is
// passed over.
void close_list(OutlineWriter& outline) {
  // The guard keeps the depth from going below zero.
  if (outline.open_lists != 0) --outline.open_lists;
}

// Writes the members of "files", each on a line of its own.
void write_files(text_file::TextWriter& document, const carried_files::Outcome& carried,
                 const link_scan::References& references) {
  for (std::size_t n = 0; n < carried.files.size(); ++n) {
    const carried_files::CarriedFile& file = carried.files[n];
    // The first file has no leading comma. Each file starts a new line, and the last one ends its
    // line, so "]" follows on a line of its own. Carriers are numbered from "file-1".
    document.write(n == 0 ? "\n{\"refs\":[" : ",\n{\"refs\":[");
    for (std::size_t i = 0; i < file.references.size(); ++i) {
      document.write_bytes(i == 0 ? "\"" : ",\"");
      json_text::write_bytes_as_characters(
          document, link_scan::bytes_of(references, references.list[file.references[i]]));
      document.write_bytes("\"");
    }
    document.write_bytes("],\"type\":\"");
    document.write_bytes(file.type);
    document.write_bytes("\",\"carrier\":\"file-");
    document.write_number(static_cast<long long>(n + 1));
    document.write(n + 1 == carried.files.size() ? "\"}\n" : "\"}");
  }
}

}  // namespace

page_list::ScanResult write_fragments(text_file::ByteReader& source, text_file::TextWriter& pages,
                                      text_file::TextWriter& outline_out,
                                      link_scan::References* references) {
  character_scan::Scanner scanner;
  character_scan::start_scan(scanner, source, references);
  OutlineWriter outline{&outline_out};
  int page_count = 0;
  character_scan::Event event;
  while (character_scan::next_event(scanner, event)) {
    switch (event.kind) {
      case character_scan::EventKind::kPageGroup:
        // Page groups past INT_MAX are not written.
        if (page_count < INT_MAX) write_page(pages, ++page_count, event.size);
        break;
      case character_scan::EventKind::kEntryStart:
        start_entry(outline);
        break;
      case character_scan::EventKind::kTitlePiece:
        // Title pieces arrive between kEntryStart and kEntryEnd and land inside the quotes
        // start_entry opened.
        json_text::write_bytes_as_characters(outline_out, event.piece);
        break;
      case character_scan::EventKind::kEntryEnd:
        end_entry(outline, event);
        break;
      case character_scan::EventKind::kOutlineEnd:
        close_list(outline);
        break;
    }
  }
  return page_list::ScanResult{page_count, outline.plain_page_bar};
}

bool write_object(text_file::TextWriter& document, const DataInputs& inputs, std::string* error) {
  document.write_bytes("{\"source\":\"");
  document.write_bytes(inputs.source_json);
  document.write_bytes("\",\"networkPictures\":");
  document.write_number(inputs.carried != nullptr
                            ? static_cast<long long>(inputs.carried->network_pictures)
                            : 0);
  document.write_bytes(",\"files\":[");
  if (inputs.carried != nullptr) write_files(document, *inputs.carried, *inputs.references);
  document.write("],\"pages\":[\n");
  // Any result but kReadFailed goes on, so a missing fragment leaves an empty list, as the tests
  // show.
  if (text_file::copy_text_file(inputs.pages_name, text_file::Origin::kTextWriter, document,
                                error) == text_file::CopyResult::kReadFailed) {
    return false;
  }
  // When every title was plain, "outline" is null and the outline fragment is not opened.
  if (inputs.scan.plain_page_bar) {
    document.write("\n],\"outline\":null}\n");
    return true;
  }
  document.write("\n],\"outline\":[\n");
  if (text_file::copy_text_file(inputs.outline_name, text_file::Origin::kTextWriter, document,
                                error) == text_file::CopyResult::kReadFailed) {
    return false;
  }
  document.write("\n]}\n");
  return true;
}

}  // namespace viewer_data
