#include "scan/link_scan.h"

#include <algorithm>
#include <cstring>

namespace link_scan {
namespace {

constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

// One window of the source and where the next '<' and '(' in it stand, each
// looked for once from wherever the search has come.
struct Window {
  const char* text;
  const char* raw;
  std::size_t count;
  std::size_t unit;
  std::size_t next_tag = kNowhere;
  std::size_t next_paren = kNowhere;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_tag_name_character(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.' ||
         c == '-';
}

bool is_attribute_name_character(char c) {
  return !is_blank(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'';
}

// Whether `c` may stand in a CSS name, so that "url" after it is no
// function name of its own.
bool is_css_name_character(char c) {
  return is_tag_name_character(c) && c != ':' && c != '.';
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns the first `c` in the window from `at`, or the window's end.
std::size_t find(const Window& window, std::size_t at, char c) {
  const void* found = std::memchr(window.text + at, c, window.count - at);
  return found == nullptr ? window.count
                          : static_cast<std::size_t>(static_cast<const char*>(found) - window.text);
}

// Returns the first `c` in the window from `at`, keeping what was found in
// `next` for the next call.
std::size_t find_kept(const Window& window, std::size_t at, char c, std::size_t& next) {
  if (next == kNowhere || next < at) next = find(window, at, c);
  return next;
}

// Returns the character `back` places before `at` (1 to 4), from the
// window or from those before it.
char character_before(const LinkScanner& scanner, const Window& window, std::size_t at,
                      std::size_t back) {
  if (at >= back) return window.text[at - back];
  return scanner.before[scanner.before.size() - (back - at)];
}

// Whether the '(' at `at` opens a url(): "url" in any case before it, and
// no part of a longer name.
bool opens_url(const LinkScanner& scanner, const Window& window, std::size_t at) {
  return lower(character_before(scanner, window, at, 3)) == 'u' &&
         lower(character_before(scanner, window, at, 2)) == 'r' &&
         lower(character_before(scanner, window, at, 1)) == 'l' &&
         !is_css_name_character(character_before(scanner, window, at, 4));
}

std::string_view name_of(const LinkScanner& scanner) {
  if (scanner.name_size > scanner.name.size()) return {};  // too long to be one we know
  return std::string_view(scanner.name.data(), scanner.name_size);
}

// Returns the part of a name after its prefix, if any.
std::string_view local_part(std::string_view name) {
  std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool names_image(std::string_view name) {
  std::string_view local = local_part(name);
  return local == "image" || local == "feImage";
}

bool names_href(std::string_view name) { return !name.empty() && local_part(name) == "href"; }

void start_name(LinkScanner& scanner) { scanner.name_size = 0; }

void add_to_name(LinkScanner& scanner, char c) {
  if (scanner.name_size < scanner.name.size()) scanner.name[scanner.name_size] = c;
  if (scanner.name_size <= scanner.name.size()) ++scanner.name_size;
}

void start_value(LinkScanner& scanner) {
  scanner.skipping = false;
  scanner.lead_size = 0;
  scanner.value_size = 0;
  scanner.value_too_long = false;
}

// Keeps the bytes of the window's characters from `from` to `to` in the value,
// as many as there is room for.
void keep(LinkScanner& scanner, const Window& window, std::size_t from, std::size_t to) {
  std::size_t size = (to - from) * window.unit;
  std::size_t room = scanner.value.size() - scanner.value_size;
  std::size_t kept = std::min(size, room);
  std::memcpy(scanner.value.data() + scanner.value_size, window.raw + from * window.unit, kept);
  scanner.value_size += kept;
  if (kept < size) scanner.value_too_long = true;
}

// Notes the value's first characters but blanks: a value that starts with
// '#' or "data:" names no file, and the rest of it is passed over.
void note_lead(LinkScanner& scanner, char c) {
  if (scanner.lead_size == 0 && is_blank(c)) return;
  scanner.lead[scanner.lead_size++] = lower(c);
  std::string_view lead(scanner.lead.data(), scanner.lead_size);
  scanner.skipping = lead == "#" || lead == "data:";
}

// Adds the window's characters from `from` to `to` to the value.
void add_to_value(LinkScanner& scanner, const Window& window, std::size_t from, std::size_t to) {
  for (; from < to && !scanner.skipping && scanner.lead_size < scanner.lead.size(); ++from) {
    note_lead(scanner, window.text[from]);
    keep(scanner, window, from, from + 1);
  }
  if (!scanner.skipping && from < to) keep(scanner, window, from, to);
}

std::uint32_t hash_of(std::string_view bytes, bool too_long) {
  std::uint32_t hash = too_long ? 0x9E3779B9u : 2166136261u;
  for (char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 16777619u;
  }
  return hash;
}

// Keeps the reference unless one of the same bytes is kept already; counts
// it as dropped when there is no room for it.
void add_reference(References& references, std::string_view bytes, bool too_long) {
  std::size_t slot = hash_of(bytes, too_long) % references.slots.size();
  for (; references.slots[slot] != 0; slot = (slot + 1) % references.slots.size()) {
    const Reference& known = references.list[references.slots[slot] - 1u];
    if (known.too_long == too_long && bytes_of(references, known) == bytes) return;
  }
  if (references.count == references.list.size() ||
      references.bytes.size() - references.used < bytes.size()) {
    ++references.dropped;
    return;
  }
  std::memcpy(references.bytes.data() + references.used, bytes.data(), bytes.size());
  references.list[references.count] = Reference{references.used, bytes.size(), too_long};
  references.used += bytes.size();
  references.slots[slot] = static_cast<std::uint16_t>(++references.count);
}

// The value is whole: kept when it may name a file.
void end_value(LinkScanner& scanner) {
  if (scanner.skipping || scanner.lead_size == 0) return;
  add_reference(*scanner.references,
                std::string_view(scanner.value.data(), scanner.value_size),
                scanner.value_too_long);
}

// Each step below reads on from `at` and returns where it stopped; a
// character that ends a mode is left to the next mode, which takes it.

std::size_t step_text(LinkScanner& scanner, Window& window, std::size_t at) {
  std::size_t tag = find_kept(window, at, '<', window.next_tag);
  std::size_t paren = find_kept(window, at, '(', window.next_paren);
  if (tag < paren) {
    scanner.mode = Mode::kTagName;
    start_name(scanner);
    return tag + 1;
  }
  if (paren < window.count && opens_url(scanner, window, paren)) {
    scanner.after_url = Mode::kText;
    scanner.mode = Mode::kUrlStart;
  }
  return std::min(paren + 1, window.count);
}

std::size_t step_tag_name(LinkScanner& scanner, const Window& window, std::size_t at) {
  while (at < window.count && is_tag_name_character(window.text[at])) {
    add_to_name(scanner, window.text[at++]);
  }
  if (at < window.count) {
    scanner.mode = names_image(name_of(scanner)) ? Mode::kImageTag : Mode::kText;
  }
  return at;
}

std::size_t step_image_tag(LinkScanner& scanner, const Window& window, std::size_t at) {
  char c = window.text[at];
  if (c == '>') {
    scanner.mode = Mode::kText;
  } else if (c == '<') {
    scanner.mode = Mode::kTagName;
    start_name(scanner);
  } else if (is_attribute_name_character(c)) {
    scanner.mode = Mode::kAttributeName;
    start_name(scanner);
    return at;
  }
  return at + 1;
}

std::size_t step_attribute(LinkScanner& scanner, const Window& window, std::size_t at) {
  char c = window.text[at];
  switch (scanner.mode) {
    case Mode::kAttributeName:
      if (is_attribute_name_character(c)) {
        add_to_name(scanner, c);
        return at + 1;
      }
      scanner.href = names_href(name_of(scanner));
      scanner.mode = Mode::kAfterName;
      return at;
    case Mode::kAfterName:
      if (is_blank(c)) return at + 1;
      scanner.mode = c == '=' ? Mode::kBeforeValue : Mode::kImageTag;
      return c == '=' ? at + 1 : at;
    default:  // kBeforeValue
      if (is_blank(c)) return at + 1;
      if (c != '"' && c != '\'') {
        scanner.mode = Mode::kImageTag;
        return at;
      }
      scanner.quote = c;
      scanner.mode = Mode::kValue;
      start_value(scanner);
      return at + 1;
  }
}

// An image's href is kept up to its quote; any other value is read for the
// url() it may hold.
std::size_t step_value(LinkScanner& scanner, Window& window, std::size_t at) {
  if (scanner.href) {
    std::size_t end = find(window, at, scanner.quote);
    add_to_value(scanner, window, at, end);
    if (end == window.count) return end;
    end_value(scanner);
    scanner.mode = Mode::kImageTag;
    return end + 1;
  }
  char c = window.text[at];
  if (c == scanner.quote) {
    scanner.mode = Mode::kImageTag;
  } else if (c == '(' && opens_url(scanner, window, at)) {
    scanner.after_url = Mode::kValue;
    scanner.mode = Mode::kUrlStart;
  }
  return at + 1;
}

// Whether `c` ends the attribute value that holds the url().
bool ends_outer_value(const LinkScanner& scanner, char c) {
  return scanner.after_url == Mode::kValue && c == scanner.quote;
}

std::size_t step_url(LinkScanner& scanner, const Window& window, std::size_t at) {
  char c = window.text[at];
  switch (scanner.mode) {
    case Mode::kUrlStart:
      if (is_blank(c)) return at + 1;
      start_value(scanner);
      scanner.mode = Mode::kUrlValue;
      if ((c == '"' || c == '\'') && !ends_outer_value(scanner, c)) {
        scanner.url_quote = c;
        return at + 1;
      }
      scanner.url_quote = 0;
      return at;
    case Mode::kUrlValue: {
      bool quoted = scanner.url_quote != 0;
      if (quoted ? c == scanner.url_quote : c == ')') {
        end_value(scanner);
        scanner.mode = quoted ? Mode::kUrlAfterQuote : scanner.after_url;
        return at + 1;
      }
      bool stray = quoted ? c == '\r' || c == '\n'
                          : c == '"' || c == '\'' || c == '(' || c == '>';
      if (stray || c == '<' || ends_outer_value(scanner, c)) {
        scanner.mode = scanner.after_url;  // no url after all
        return at;
      }
      add_to_value(scanner, window, at, at + 1);
      return at + 1;
    }
    default:  // kUrlAfterQuote
      if (is_blank(c)) return at + 1;
      scanner.mode = scanner.after_url;
      return c == ')' ? at + 1 : at;
  }
}

// Keeps the window's last characters for a "url(" that a window's edge cuts.
void remember_end(LinkScanner& scanner, const Window& window) {
  std::array<char, 4>& before = scanner.before;
  std::size_t taken = std::min(window.count, before.size());
  std::memmove(before.data(), before.data() + taken, before.size() - taken);
  std::memcpy(before.data() + before.size() - taken, window.text + window.count - taken, taken);
}

}  // namespace

void start(LinkScanner& scanner, References& references, Encoding encoding) {
  scanner = LinkScanner{};
  scanner.references = &references;
  references.encoding = encoding;
  references.count = 0;
  references.dropped = 0;
  references.used = 0;
  references.slots.fill(0);
}

void scan_window(LinkScanner& scanner, const char* text, const char* raw, std::size_t count) {
  Window window{text, raw, count,
                scanner.references->encoding == Encoding::kBytes ? std::size_t{1} : 2};
  std::size_t at = 0;
  while (at < count) {
    switch (scanner.mode) {
      case Mode::kText:
        at = step_text(scanner, window, at);
        break;
      case Mode::kTagName:
        at = step_tag_name(scanner, window, at);
        break;
      case Mode::kImageTag:
        at = step_image_tag(scanner, window, at);
        break;
      case Mode::kAttributeName:
      case Mode::kAfterName:
      case Mode::kBeforeValue:
        at = step_attribute(scanner, window, at);
        break;
      case Mode::kValue:
        at = step_value(scanner, window, at);
        break;
      case Mode::kUrlStart:
      case Mode::kUrlValue:
      case Mode::kUrlAfterQuote:
        at = step_url(scanner, window, at);
        break;
    }
  }
  remember_end(scanner, window);
}

}  // namespace link_scan
