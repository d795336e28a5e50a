#ifndef RIRURIDE_PLATFORM_BROWSER_LIST_H_
#define RIRURIDE_PLATFORM_BROWSER_LIST_H_

// The commands of a $BROWSER value: a colon-separated list of commands, each
// split into words as a shell would split it, but without running a shell.

#include <string>
#include <string_view>
#include <vector>

namespace browser_list {

// One command: the program, then its arguments.
using Command = std::vector<std::string>;

// Splits `value` into commands and puts `document_path` into each. Words are
// separated by blanks, tabs and newlines; an unquoted colon ends a command.
// 'single quotes' keep every byte up to the next single quote; "double
// quotes" keep every byte up to the next unescaped double quote, a backslash
// escaping only \ " $ ` and newline there; elsewhere a backslash keeps the
// byte after it (and drops a newline). In every word "%s" becomes
// `document_path` and "%%" becomes "%"; a command without "%s" gets the path
// as its last word. Empty commands are left out. Returns false with the
// reason in `error` when a quote is not closed or the value ends in a
// backslash.
bool split(std::string_view value, std::string_view document_path,
           std::vector<Command>& commands, std::string* error);

}  // namespace browser_list

#endif  // RIRURIDE_PLATFORM_BROWSER_LIST_H_
