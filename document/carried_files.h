#ifndef RIRURIDE_DOCUMENT_CARRIED_FILES_H_
#define RIRURIDE_DOCUMENT_CARRIED_FILES_H_

// The pictures and fonts that a drawing links (link_scan.h), carried inside
// the standalone document so that it shows them wherever it is opened. Each
// reference is read as the browser reads it in the drawing's folder:
// characters decoded, character references resolved, then as a URL against
// the folder (percent-encoding, file: URLs, ./ and ../, absolute paths, on
// Windows drive letters and backslashes). Each regular file that one or more
// references lead to, no larger than kMostFileBytes and within kMostBytes in
// all, whose first bytes say it is a picture or a font, is written once, in
// base64, into an element of its own after the source's bytes:
//   <script type="application/octet-stream" id="file-N">, N from 1.
// Links on the network (http:, https:, //host) are counted, never fetched;
// data: URLs, #id references and other schemes name no file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/link_scan.h"
#include "stream/text_file.h"

namespace carried_files {

// The largest file that is carried, and the most bytes carried in all.
inline constexpr std::uint64_t kMostFileBytes = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kMostBytes = std::uint64_t{64} << 20;

struct Limits {
  std::uint64_t file = kMostFileBytes;
  std::uint64_t total = kMostBytes;
};

// Where a reference leads.
enum class Target {
  kNoFile,        // a fragment, a data: URL, another scheme: nothing to carry
  kNetwork,       // http:, https: or //host
  kFile,          // a file of this machine, by the path resolve() gives
  kOtherMachine,  // a file: URL of another host, where the system has no shares
};

// Returns where the reference `text` (UTF-8, as reference_text gives it)
// leads from a drawing in the absolute folder `folder` (UTF-8; on Windows,
// `separator` '\\', with its drive or share). For kFile, `path` is the file's
// path in UTF-8, or empty when the reference can name no file (a NUL or an
// encoded separator in a name).
Target resolve(std::string_view text, std::string_view folder, char separator, std::string* path);

// Returns the reference's `bytes` as the text a browser reads: decoded
// (UTF-16 by their code units; other bytes as UTF-8 when they are valid
// UTF-8, else as Shift-JIS), tabs and line ends read as blanks, character
// references resolved, then the blanks and one pair of quotes around it
// taken away.
std::string reference_text(std::string_view bytes, link_scan::Encoding encoding);

// Returns the media type of a file that starts with `head` when it is a
// picture or a font of a kind browsers show (PNG, JPEG, GIF, WebP, AVIF,
// BMP, ICO, SVG text; WOFF, WOFF2, TrueType, OpenType), else an empty
// string. `font` tells which of the two it is.
std::string_view sniff_type(std::string_view head, bool* font);

// Returns whether `path` is absolute on a system of that `separator`.
bool is_absolute(std::string_view path, char separator);

struct CarriedFile {
  std::vector<std::size_t> references;  // indices in References::list
  std::string_view type;
  std::uint64_t size = 0;
  bool font = false;
};

struct LeftOut {
  std::string reference;  // as reference_text reads it
  std::string reason;
};

// What became of a drawing's references.
struct Outcome {
  std::vector<CarriedFile> files;   // the element file-N holds files[N - 1]
  std::uint64_t bytes = 0;          // of every file carried
  std::size_t network_pictures = 0;
  std::vector<LeftOut> left_out;
  bool dropped = false;             // references past those the scan keeps
};

// Resolves each of `references` against the drawing's absolute `folder`
// (UTF-8), reads the files they lead to and writes each file carried into
// `document`, in the order of their first reference. A file that cannot be
// read, is no regular file, no picture or font, or would pass the `limits` is
// left out, with the reason.
Outcome carry(text_file::TextWriter& document, const link_scan::References& references,
              std::string_view folder, char separator, const Limits& limits = {});

// Returns the lines for standard error about `outcome`: what was carried,
// then what was left out and why. None when the drawing links nothing.
std::vector<std::string> report(const Outcome& outcome);

}  // namespace carried_files

#endif  // RIRURIDE_DOCUMENT_CARRIED_FILES_H_
