#ifndef RIRURIDE_APP_RUN_SEQUENCE_H_
#define RIRURIDE_APP_RUN_SEQUENCE_H_

// One run of riruride, independent of the system: from the command argument
// to the opened viewer document.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/exit_status.h"

namespace run_sequence {

inline constexpr const char* kPageListName = "tmp2.htm";
inline constexpr const char* kOutlineName = "tmp3.htm";
inline constexpr const char* kDocumentName = "zuvaduv_multiview.htm";

// The longest document path, in bytes, that riruride accepts.
inline constexpr std::size_t kMaxDocumentPath = 255;

// The classic document embeds the source once per page and lets a script
// turn each copy to its page; the standalone one carries the source within.
enum class ViewerKind { kClassic, kStandalone };

// How a run goes beyond the command argument.
struct RunOptions {
  bool open_viewer = true;
  std::optional<ViewerKind> viewer;  // as the command line chose it, if it did
  // The path of the standalone viewer to write instead of the default
  // document; empty for the default.
  std::string output;
  // The words the command argument was joined from, as the command line
  // gave them: when the argument names no file but each word does, riruride
  // says that it takes one drawing per run.
  std::vector<std::string> words;
};

// The environment variable that chooses the viewer on every system.
inline constexpr const char* kViewerVariable = "RIRURIDE_VIEWER";

// The line that tells a user of the command line where to learn more.
inline constexpr std::string_view kHelpHint = "Try 'riruride --help' for more information.";

// Returns the viewer of a run: the one `chosen` on the command line, else
// the one the variable's `value` names ("classic" or "standalone"; nullptr or
// empty names none), else the one named `system_default`. Returns false, with
// a message naming the value in `error`, when the variable holds another
// value, even when the command line chose.
bool choose_viewer(std::optional<ViewerKind> chosen, const char* value,
                   std::string_view system_default, ViewerKind& viewer, std::string* error);

// Removes a double quote at the start of `argument`, then one at its end.
// Each end loses its quote on its own; nothing else changes.
void remove_enclosing_quotes(std::string& argument);

// Forms "`folder``separator`zuvaduv_multiview.htm" into `path`. Returns false,
// leaving `path` empty, when it would be longer than kMaxDocumentPath bytes.
bool format_document_path(std::string_view folder, char separator, std::string& path);

// Writes `text` to standard output. Returns kExitDone, or reports the failure
// and returns kExitFailed.
ExitStatus print(std::string_view text);

// Returns the message for a run whose command argument names no file though
// each of its `words` does (two or more), or an empty string.
std::string several_files_message(const std::vector<std::string>& words);

// Runs the whole pass for `command_argument` (the command line after the
// program's name): shows the usage message when it names no file, else scans
// the file, writes the viewer document (the standalone viewer at
// `options.output` when it is given) and opens it (or, when `options` say not
// to, prints its path on standard output). The viewer is chosen by
// choose_viewer; a value of RIRURIDE_VIEWER it does not know ends the run with
// kExitUsage. The files the standalone viewer carries, and those it leaves
// out, are told on standard error. Failures are reported through the
// platform layer; the result is the process exit status.
ExitStatus run(std::string command_argument, const RunOptions& options);

}  // namespace run_sequence

#endif  // RIRURIDE_APP_RUN_SEQUENCE_H_
