#include "document/carried_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "document/utf8.h"
#include "platform/platform.h"
#include "stream/base64.h"

namespace carried_files {
namespace {

// A reference in a message is cut after so many bytes when it was too long
// to keep whole.
constexpr std::size_t kShownOfLongReference = 60;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view text, std::string_view lower_case) {
  if (text.size() != lower_case.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_case[i]) return false;
  }
  return true;
}

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  char l = lower(c);
  return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// --- the reference's text ----------------------------------------------------

// Returns UTF-16 code units as UTF-8; a surrogate without its pair reads as
// U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool little_endian) {
  std::string text;
  auto unit = [&](std::size_t i) {
    auto first = static_cast<unsigned char>(bytes[2 * i]);
    auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char32_t>(little_endian ? first | (second << 8) : (first << 8) | second);
  };
  std::size_t count = bytes.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = utf8::kReplacementCharacter;
    }
    utf8::append(c, text);
  }
  return text;
}

std::string decode_characters(std::string_view bytes, link_scan::Encoding encoding) {
  switch (encoding) {
    case link_scan::Encoding::kUtf16LittleEndian:
      return utf16_to_utf8(bytes, true);
    case link_scan::Encoding::kUtf16BigEndian:
      return utf16_to_utf8(bytes, false);
    default:
      return utf8::is_valid(bytes) ? std::string(bytes) : platform::shift_jis_to_utf8(bytes);
  }
}

// Returns the character that the reference `name` (between '&' and ';')
// stands for, or 0 when it is none of XML's own or a number.
char32_t character_named(std::string_view name) {
  constexpr std::pair<std::string_view, char32_t> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [known, c] : kNamed) {
    if (name == known) return c;
  }
  if (name.size() < 2 || name[0] != '#') return 0;
  bool hex = name[1] == 'x';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return 0;
  char32_t value = 0;
  for (char c : digits) {
    int digit = hex ? hex_value(c) : (is_digit(c) ? c - '0' : -1);
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  return valid ? value : 0;
}

std::string resolve_character_references(std::string_view text) {
  constexpr std::size_t kLongestName = 10;  // "#x0010FFFF"
  std::string resolved;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t end = text[at] == '&' ? text.substr(at + 1, kLongestName + 1).find(';')
                                      : std::string_view::npos;
    char32_t c = end != std::string_view::npos ? character_named(text.substr(at + 1, end)) : 0;
    if (c == 0) {
      resolved += text[at];
      continue;
    }
    utf8::append(c, resolved);
    at += end + 1;
  }
  return resolved;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// --- the reference as a URL ------------------------------------------------------

// The folder a relative reference starts from: on another host (a Windows
// share) or not, and its names, a Windows drive first.
struct Base {
  std::string host;
  std::vector<std::string> names;
  std::size_t fixed = 0;  // leading names that ".." never takes away (the drive)
};

bool is_drive(std::string_view name) {
  return name.size() == 2 && is_ascii_letter(name[0]) && (name[1] == ':' || name[1] == '|');
}

bool is_single_dot(std::string_view name) {
  return name == "." || equals_ignoring_case(name, "%2e");
}

bool is_double_dot(std::string_view name) {
  return name == ".." || equals_ignoring_case(name, ".%2e") ||
         equals_ignoring_case(name, "%2e.") || equals_ignoring_case(name, "%2e%2e");
}

// Returns the percent-decoded `name`; false when it holds what no file name
// holds (NUL, or a separator of `windows`).
bool percent_decode(std::string_view name, bool windows, std::string* decoded) {
  decoded->clear();
  for (std::size_t i = 0; i < name.size(); ++i) {
    int high = i + 2 < name.size() && name[i] == '%' ? hex_value(name[i + 1]) : -1;
    int low = high >= 0 ? hex_value(name[i + 2]) : -1;
    if (low < 0) {
      *decoded += name[i];
      continue;
    }
    char c = static_cast<char>(high * 16 + low);
    if (c == '\0' || c == '/' || (windows && c == '\\')) return false;
    *decoded += c;
    i += 2;
  }
  return true;
}

// Adds the names of the slash-separated `path` to `base`, "." and ".." as a
// URL takes them: a path that ends in one of them names a folder. Returns
// false when a name can name no file.
bool add_names(Base& base, std::string_view path, bool decode, bool windows) {
  std::string name;
  while (true) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    bool last = slash == std::string_view::npos;
    if (is_double_dot(part)) {
      if (base.names.size() > base.fixed) base.names.pop_back();
      if (last) base.names.emplace_back();
    } else if (is_single_dot(part)) {
      if (last) base.names.emplace_back();
    } else {
      if (!decode) {
        name = part;
      } else if (!percent_decode(part, windows, &name)) {
        return false;
      }
      base.names.push_back(name);
    }
    if (last) return true;
    path.remove_prefix(slash + 1);
  }
}

// Returns the base of the absolute `folder`, separators as slashes.
Base base_of(std::string folder, bool windows) {
  Base base;
  if (windows) {
    for (char& c : folder) {
      if (c == '\\') c = '/';
    }
  }
  std::string_view rest = folder;
  if (windows && rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    std::size_t slash = rest.find('/');
    base.host = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  } else if (!rest.empty() && rest.front() == '/') {
    rest.remove_prefix(1);
  }
  if (windows && is_drive(rest.substr(0, rest.find('/')))) base.fixed = 1;
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (!rest.empty()) add_names(base, rest, false, windows);
  // The folder itself, not a folder in it.
  if (!base.names.empty() && base.names.back().empty()) base.names.pop_back();
  return base;
}

// Returns the text as the URL parser takes it: C0 controls and blanks
// around it taken away, tabs and line ends inside it too, backslashes read
// as slashes.
std::string url_text(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string url;
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    url += c == '\\' ? '/' : c;
  }
  return url;
}

// Returns the length of the URL's scheme, 0 when it has none.
std::size_t scheme_length(std::string_view url) {
  if (url.empty() || !is_ascii_letter(url[0])) return 0;
  for (std::size_t i = 1; i < url.size(); ++i) {
    char c = url[i];
    if (c == ':') return i;
    if (!is_ascii_letter(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// Returns the path that the base's names make, as the system writes it: on
// Windows a share's host first, or the drive.
std::string path_of(const Base& base, bool windows) {
  char separator = windows ? '\\' : '/';
  std::string path;
  if (!base.host.empty()) path = std::string(2, separator) + base.host;
  for (std::size_t i = 0; i < base.names.size(); ++i) {
    if (windows && i == 0 && base.fixed == 1) {
      path += base.names[0][0];
      path += ':';
      continue;
    }
    path += separator;
    path += base.names[i];
  }
  return path;
}

// --- the files -------------------------------------------------------------------

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024;
  constexpr std::uint64_t kMiB = kKiB * 1024;
  if (bytes < kKiB) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  if (bytes < kMiB) return std::to_string((bytes + kKiB / 2) / kKiB) + " KiB";
  std::uint64_t tenths = (bytes * 10 + kMiB / 2) / kMiB;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + " MiB";
}

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Whether `text` starts with `prefix`.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool looks_like_svg(std::string_view head) {
  if (starts_with(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
  head = head.substr(0, 4096);
  std::size_t start = 0;
  while (start < head.size() && is_blank(head[start])) ++start;
  if (start == head.size() || head[start] != '<') return false;
  return head.find("<svg") != std::string_view::npos;
}

bool looks_like_bmp(std::string_view head) {
  if (!starts_with(head, "BM") || head.size() < 18) return false;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  unsigned header = byte(14) | (byte(15) << 8) | (byte(16) << 16) | (byte(17) << 24);
  return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
         header == 108 || header == 124;
}

// The group of references that lead to one file.
struct Group {
  std::string path;  // UTF-8
  std::vector<std::size_t> references;
  std::string shown;  // the first reference, as a message shows it
};

// How many bytes of a file tell its kind: an SVG's "<svg" may stand after
// its declaration and comments.
constexpr std::size_t kHeadBytes = 4096;

// Reads up to `count` more bytes of `stream` onto the end of `bytes`.
// Returns an empty reason, or why the read failed.
std::string read_more(std::FILE* stream, std::size_t count, std::string& bytes) {
  std::size_t had = bytes.size();
  bytes.resize(had + count);
  errno = 0;
  bytes.resize(had + std::fread(bytes.data() + had, 1, count, stream));
  if (!std::ferror(stream)) return std::string();
  return std::string("cannot be read (") + std::strerror(errno != 0 ? errno : EIO) + ")";
}

// Reads the open file of `size` bytes into `bytes` when its first bytes say
// it is a picture or a font, whose kind goes into `file`. Returns an empty
// reason then, else why it is left out.
std::string read_picture(std::FILE* stream, std::uint64_t size, std::string& bytes,
                         CarriedFile& file) {
  bytes.clear();
  std::string reason = read_more(stream, std::min<std::uint64_t>(size, kHeadBytes), bytes);
  if (!reason.empty()) return reason;
  file.type = sniff_type(bytes, &file.font);
  if (file.type.empty()) return "not a picture";
  return read_more(stream, static_cast<std::size_t>(size - bytes.size()), bytes);
}

// Reads the file at `path` into `bytes`, and its kind into `file`, when it
// is a regular file, a picture or a font, that may be carried within the
// `limits`, `carried` bytes being carried so far. Returns an empty reason
// then, else why it is left out.
std::string read_file(const std::string& path, std::uint64_t carried, const Limits& limits,
                      std::string& bytes, CarriedFile& file) {
  std::string system_path = platform::path_from_utf8(path);
  std::FILE* stream = nullptr;
  std::uint64_t size = 0;
  errno = 0;
  switch (system_path.empty() ? platform::FileOpening::kFailed
                              : platform::open_regular_file(system_path.c_str(), &stream, &size)) {
    case platform::FileOpening::kNotRegular:
      return "not a regular file";
    case platform::FileOpening::kFailed:
      if (system_path.empty() || errno == ENOENT || errno == ENOTDIR) return "not found";
      return std::string("cannot be read (") + std::strerror(errno) + ")";
    case platform::FileOpening::kOpened:
      break;
  }
  std::string reason;
  if (size > limits.file) {
    reason = "larger than " + size_text(limits.file);
  } else if (carried + size > limits.total) {
    reason = "the files carried would pass " + size_text(limits.total);
  } else {
    reason = read_picture(stream, size, bytes, file);
  }
  std::fclose(stream);
  return reason;
}

void write_carrier(text_file::TextWriter& document, std::size_t number, std::string_view bytes) {
  document.write("<script type=\"application/octet-stream\" id=\"file-");
  document.write_number(static_cast<long long>(number));
  document.write("\">\n");
  base64::LineEncoder encoder{&document};
  base64::encode(encoder, bytes.data(), bytes.size());
  base64::finish(encoder);
  document.write("</script>\n");
}

// Returns the reference as a message shows it.
std::string shown(const std::string& text, bool too_long) {
  if (!too_long) return text;
  std::size_t cut = kShownOfLongReference;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  return text.substr(0, cut) + "...";
}

}  // namespace

std::string reference_text(std::string_view bytes, link_scan::Encoding encoding) {
  std::string text = decode_characters(bytes, encoding);
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  std::string resolved = resolve_character_references(text);
  std::string_view trimmed = trim_blanks(resolved);
  if (trimmed.size() >= 2 && (trimmed.front() == '"' || trimmed.front() == '\'') &&
      trimmed.back() == trimmed.front()) {
    trimmed = trim_blanks(trimmed.substr(1, trimmed.size() - 2));
  }
  return std::string(trimmed);
}

bool is_absolute(std::string_view path, char separator) {
  if (separator != '\\') return !path.empty() && path.front() == '/';
  bool slash = !path.empty() && (path.front() == '\\' || path.front() == '/');
  return slash || (path.size() >= 3 && is_drive(path.substr(0, 2)) &&
                   (path[2] == '\\' || path[2] == '/'));
}

Target resolve(std::string_view text, std::string_view folder, char separator, std::string* path) {
  bool windows = separator == '\\';
  path->clear();
  std::string url = url_text(text);
  if (url.empty() || url.front() == '#') return Target::kNoFile;
  if (windows && url.size() >= 2 && is_drive(url.substr(0, 2)) &&
      (url.size() == 2 || url[2] == '/')) {
    url = "file:///" + url;
  }
  Base base = base_of(std::string(folder), windows);
  std::string_view rest = url;
  std::size_t scheme = scheme_length(url);
  if (scheme != 0) {
    std::string_view name = rest.substr(0, scheme);
    if (equals_ignoring_case(name, "http") || equals_ignoring_case(name, "https")) {
      return Target::kNetwork;
    }
    if (!equals_ignoring_case(name, "file")) return Target::kNoFile;
    rest.remove_prefix(scheme + 1);
    if (starts_with(rest, "//")) {
      rest.remove_prefix(2);
      std::size_t slash = rest.find('/');
      std::string_view host = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
      if (!host.empty() && !equals_ignoring_case(host, "localhost")) {
        if (!windows) return Target::kOtherMachine;
        base.host = host;
        base.fixed = 0;
      } else {
        base.host.clear();
      }
      base.names.resize(base.fixed);
    }
  } else if (starts_with(rest, "//")) {
    return Target::kNetwork;
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (starts_with(rest, "/")) {
    rest.remove_prefix(1);
    base.names.resize(base.fixed);
    std::string_view first = rest.substr(0, rest.find('/'));
    if (windows && is_drive(first)) {
      base = Base{{}, {std::string(first)}, 1};
      rest.remove_prefix(first.size());
      if (starts_with(rest, "/")) rest.remove_prefix(1);
    }
  }
  if (!add_names(base, rest, true, windows)) return Target::kFile;
  *path = path_of(base, windows);
  return Target::kFile;
}

std::string_view sniff_type(std::string_view head, bool* font) {
  struct Signature {
    std::size_t at;
    std::string_view bytes;
    std::string_view type;
    bool font;
  };
  static constexpr Signature kSignatures[] = {
      {0, "\x89PNG\r\n\x1A\n", "image/png", false},
      {0, "\xFF\xD8\xFF", "image/jpeg", false},
      {0, "GIF87a", "image/gif", false},
      {0, "GIF89a", "image/gif", false},
      {8, "WEBP", "image/webp", false},
      {4, "ftypavif", "image/avif", false},
      {4, "ftypavis", "image/avif", false},
      {0, std::string_view("\0\0\1\0", 4), "image/x-icon", false},
      {0, "wOFF", "font/woff", true},
      {0, "wOF2", "font/woff2", true},
      {0, std::string_view("\0\1\0\0", 4), "font/ttf", true},
      {0, "true", "font/ttf", true},
      {0, "OTTO", "font/otf", true},
      {0, "ttcf", "font/collection", true},
  };
  *font = false;
  for (const Signature& signature : kSignatures) {
    if (signature.type == "image/webp" && !starts_with(head, "RIFF")) continue;
    if (head.size() >= signature.at + signature.bytes.size() &&
        head.substr(signature.at, signature.bytes.size()) == signature.bytes) {
      *font = signature.font;
      return signature.type;
    }
  }
  if (looks_like_bmp(head)) return "image/bmp";
  if (looks_like_svg(head)) return "image/svg+xml";
  return {};
}

Outcome carry(text_file::TextWriter& document, const link_scan::References& references,
              std::string_view folder, char separator, const Limits& limits) {
  Outcome outcome;
  outcome.dropped = references.dropped != 0;
  std::vector<Group> groups;
  std::map<std::string, std::size_t> group_of_path;
  std::string path;
  for (std::size_t i = 0; i < references.count; ++i) {
    const link_scan::Reference& reference = references.list[i];
    std::string text = reference_text(link_scan::bytes_of(references, reference),
                                      references.encoding);
    Target target = resolve(text, folder, separator, &path);
    if (target == Target::kNetwork) {
      ++outcome.network_pictures;
    } else if (target == Target::kNoFile) {
      continue;
    } else if (reference.too_long) {
      outcome.left_out.push_back({shown(text, true), "longer than " +
                                  std::to_string(link_scan::kMostReferenceBytes) + " bytes"});
    } else if (target == Target::kOtherMachine) {
      outcome.left_out.push_back({text, "on another machine"});
    } else if (path.empty()) {
      outcome.left_out.push_back({text, "not found"});
    } else {
      auto [found, added] = group_of_path.try_emplace(path, groups.size());
      if (added) groups.push_back(Group{path, {}, text});
      groups[found->second].references.push_back(i);
    }
  }
  std::string bytes;
  for (Group& group : groups) {
    CarriedFile file{std::move(group.references), {}, 0, false};
    std::string reason = read_file(group.path, outcome.bytes, limits, bytes, file);
    if (!reason.empty()) {
      outcome.left_out.push_back({group.shown, reason});
      continue;
    }
    file.size = bytes.size();
    write_carrier(document, outcome.files.size() + 1, bytes);
    outcome.bytes += bytes.size();
    outcome.files.push_back(std::move(file));
  }
  return outcome;
}

std::vector<std::string> report(const Outcome& outcome) {
  std::vector<std::string> lines;
  std::size_t fonts = 0;
  for (const CarriedFile& file : outcome.files) fonts += file.font ? 1 : 0;
  std::size_t pictures = outcome.files.size() - fonts;
  if (!outcome.files.empty()) {
    std::string what = pictures != 0 ? counted(pictures, "picture", "pictures") : "";
    if (fonts != 0) what += (what.empty() ? "" : " and ") + counted(fonts, "font", "fonts");
    lines.push_back("carried " + what + " (" + size_text(outcome.bytes) + ") into the viewer");
  }
  for (const LeftOut& left_out : outcome.left_out) {
    lines.push_back("left out " + left_out.reference + ": " + left_out.reason);
  }
  if (outcome.network_pictures != 0) {
    lines.push_back("left out " + counted(outcome.network_pictures, "link", "links") +
                    " to the network: the viewer fetches nothing");
  }
  if (outcome.dropped) {
    lines.push_back("left out the links past the first " +
                    std::to_string(link_scan::kMostReferences) + " (or " +
                    size_text(link_scan::kReferenceBytes) + " of them)");
  }
  return lines;
}

}  // namespace carried_files
