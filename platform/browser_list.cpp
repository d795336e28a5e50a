#include "platform/browser_list.h"

namespace browser_list {
namespace {

constexpr std::size_t kNotClosed = std::string_view::npos;

// The words of the command being read, and the word being read.
struct Pending {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;  // also true for a word made of empty quotes
};

bool is_blank(char byte) { return byte == ' ' || byte == '\t' || byte == '\n'; }

// Inside double quotes a backslash escapes only these.
bool escapable_in_double_quotes(char byte) {
  return byte == '\\' || byte == '"' || byte == '$' || byte == '`' || byte == '\n';
}

// Appends the single-quoted text that starts at `at` (just past the opening
// quote) to `word`. Returns the position after the closing quote, or
// kNotClosed.
std::size_t take_single_quoted(std::string_view value, std::size_t at, std::string& word) {
  std::size_t close = value.find('\'', at);
  if (close == kNotClosed) return kNotClosed;
  word.append(value.substr(at, close - at));
  return close + 1;
}

// As take_single_quoted, for double quotes and their backslash escapes.
std::size_t take_double_quoted(std::string_view value, std::size_t at, std::string& word) {
  while (at < value.size() && value[at] != '"') {
    if (value[at] == '\\' && at + 1 < value.size() &&
        escapable_in_double_quotes(value[at + 1])) {
      if (value[at + 1] != '\n') word += value[at + 1];
      at += 2;
    } else {
      word += value[at++];
    }
  }
  return at < value.size() ? at + 1 : kNotClosed;
}

// Returns `word` with "%s" replaced by `document_path` and "%%" by "%"; sets
// `placed` when the path went in. Any other '%' stays as it is.
std::string substitute(std::string_view word, std::string_view document_path,
                       bool& placed) {
  std::string result;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char next = i + 1 < word.size() ? word[i + 1] : '\0';
    if (word[i] == '%' && (next == 's' || next == '%')) {
      if (next == 's') {
        result += document_path;
        placed = true;
      } else {
        result += '%';
      }
      ++i;
    } else {
      result += word[i];
    }
  }
  return result;
}

void end_word(Pending& pending) {
  if (pending.in_word) pending.words.push_back(std::move(pending.word));
  pending.word.clear();
  pending.in_word = false;
}

// Turns the pending words, if any, into a command with the document path.
void end_command(Pending& pending, std::string_view document_path,
                 std::vector<Command>& commands) {
  end_word(pending);
  if (pending.words.empty()) return;
  Command command;
  bool placed = false;
  for (const std::string& word : pending.words) {
    command.push_back(substitute(word, document_path, placed));
  }
  if (!placed) command.emplace_back(document_path);
  commands.push_back(std::move(command));
  pending.words.clear();
}

}  // namespace

bool split(std::string_view value, std::string_view document_path,
           std::vector<Command>& commands, std::string* error) {
  commands.clear();
  Pending pending;
  std::size_t at = 0;
  while (at < value.size()) {
    char byte = value[at++];
    if (byte == ':') {
      end_command(pending, document_path, commands);
      continue;
    }
    if (is_blank(byte)) {
      end_word(pending);
      continue;
    }
    if (byte == '\'' || byte == '"') {
      at = byte == '\'' ? take_single_quoted(value, at, pending.word)
                        : take_double_quoted(value, at, pending.word);
      if (at == kNotClosed) {
        *error = std::string("BROWSER has a ") +
                 (byte == '\'' ? "single" : "double") + " quote that is not closed";
        return false;
      }
    } else if (byte == '\\') {
      if (at == value.size()) {
        *error = "BROWSER ends in a backslash";
        return false;
      }
      byte = value[at++];
      if (byte == '\n') continue;  // a line continuation
      pending.word += byte;
    } else {
      pending.word += byte;
    }
    pending.in_word = true;
  }
  end_command(pending, document_path, commands);
  return true;
}

}  // namespace browser_list
