#include "app/run_sequence.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "document/carried_files.h"
#include "document/json_text.h"
#include "document/page_list.h"
#include "document/standalone_document.h"
#include "document/viewer_data.h"
#include "document/viewer_document.h"
#include "platform/platform.h"
#include "scan/link_scan.h"
#include "stream/base64.h"
#include "stream/text_file.h"

namespace run_sequence {
namespace {

// "ZUV Aduv で作成した .svg ファイルを、riruride.exe にドラッグ＆ドロップしてください。"
// (drop a .svg file made with ZUV Aduv onto riruride.exe) in Shift-JIS: the
// usage on Windows.
constexpr std::string_view kUsageText =
    "ZUV Aduv \x82\xC5\x8D\xEC\x90\xAC\x82\xB5\x82\xBD .svg "
    "\x83t\x83@\x83\x43\x83\x8B\x82\xF0\x81"
    "Ariruride.exe \x82\xC9\x83h\x83\x89\x83\x62\x83O\x81\x95\x83h\x83\x8D\x83\x62\x83v"
    "\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
    "B";

// How to start riruride from a command line: "ZUV Aduv で作成した .svg ファイルを
// 指定して、riruride を実行してください。" (run riruride on a .svg file made with
// ZUV Aduv), then the usage line, in UTF-8; the hint follows.
constexpr std::string_view kCommandLineUsage =
    "ZUV Aduv \u3067\u4F5C\u6210\u3057\u305F .svg \u30D5\u30A1\u30A4\u30EB\u3092"
    "\u6307\u5B9A\u3057\u3066\u3001riruride \u3092\u5B9F\u884C\u3057\u3066\u304F"
    "\u3060\u3055\u3044\u3002\n"
    "Usage: riruride [OPTION]... FILE.svg\n";

// The command that opens the document; Windows starts it through a call that
// takes at most 255 bytes.
using LaunchCommand = std::array<char, 256>;

// How many names the new document tries before it gives up: each is taken
// only by another run or by someone who plants them.
constexpr unsigned kNewNameAttempts = 100;

constexpr std::string_view kClassicName = "classic";
constexpr std::string_view kStandaloneName = "standalone";

// Returns the viewer called `name`, if there is one.
std::optional<ViewerKind> viewer_named(std::string_view name) {
  if (name == kClassicName) return ViewerKind::kClassic;
  if (name == kStandaloneName) return ViewerKind::kStandalone;
  return std::nullopt;
}

ExitStatus fail(const std::string& message) {
  platform::report(message);
  return kExitFailed;
}

// Deletes the files this run made when the run leaves, whichever way it
// leaves, once the writers of those files are gone. Only files this run made
// are ever added.
class FilesToRemove {
 public:
  FilesToRemove() = default;
  FilesToRemove(const FilesToRemove&) = delete;
  FilesToRemove& operator=(const FilesToRemove&) = delete;
  ~FilesToRemove() { remove_all(); }

  void add(std::string_view path) { paths_[count_++] = path; }
  // Takes back the file added last, which has gone by another way.
  void drop_last() { --count_; }
  void remove_all() {
    for (std::size_t i = 0; i < count_; ++i) platform::remove_file(paths_[i].c_str());
    count_ = 0;
  }

 private:
  std::array<std::string, 3> paths_;
  std::size_t count_ = 0;
};

// Keeps the first failure of two: closes `second` even when `first_ok` is
// false, and returns whether both succeeded.
bool close_after(bool first_ok, text_file::TextWriter& second, std::string* error) {
  std::string second_error;
  if (second.close(&second_error)) return first_ok;
  if (first_ok) *error = second_error;
  return false;
}

// Returns "the current folder", followed by its path when it can be found.
std::string current_folder_text() {
  std::string folder;
  std::string ignored;
  if (!platform::current_directory(&folder, &ignored)) return "the current folder";
  return "the current folder, " + folder;
}

// Returns why the run cannot make the fragment `name`, which exists already
// in the current folder.
std::string name_taken_message(const char* name, std::string_view source_path) {
  std::string folder = current_folder_text();
  if (platform::same_file(std::string(source_path).c_str(), name)) {
    return "the source " + std::string(source_path) + " has the name of riruride's fragment " +
           name + " in " + folder + "; rename it, or start riruride in another folder";
  }
  return std::string(name) + " already exists in " + folder +
         ": another riruride may be running there, or an interrupted run left it behind; "
         "remove it once no riruride runs there";
}

// Makes each of `writers` as the fragment named at the same place in `names`,
// in the current folder, and never takes over a file that is there. Returns
// false with the reason in `error`; when a name is taken, before any is made.
bool create_fragments(std::span<const char* const> names,
                      std::span<text_file::TextWriter* const> writers,
                      std::string_view source_path, FilesToRemove& cleanup,
                      std::string* error) {
  for (const char* name : names) {
    if (platform::entry_exists(name)) {
      *error = name_taken_message(name, source_path);
      return false;
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!writers[i]->open(names[i], error)) {
      // Another run may have made it since the look above.
      if (platform::entry_exists(names[i])) {
        *error = name_taken_message(names[i], source_path);
      } else {
        *error += "; riruride makes its working files in " + current_folder_text() +
                  ": start it in a folder you can write";
      }
      return false;
    }
    cleanup.add(names[i]);
  }
  return true;
}

// Returns eight hex digits that differ from run to run and attempt to attempt.
std::string name_suffix(unsigned attempt) {
  std::uint64_t mixed =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (std::uint64_t{attempt} << 40) ^ reinterpret_cast<std::uintptr_t>(&attempt);
  mixed ^= mixed >> 33;
  mixed *= 0xff51afd7ed558ccdULL;
  mixed ^= mixed >> 33;
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(mixed & 0xFFFFFFFFu));
  return digits;
}

// Creates `document` under a new name beside `document_path`, left in
// `new_path`. Returns false with the reason in `error`.
bool create_new_document(const std::string& document_path, text_file::TextWriter& document,
                         std::string& new_path, std::string* error) {
  for (unsigned attempt = 0; attempt < kNewNameAttempts; ++attempt) {
    new_path = document_path + "." + name_suffix(attempt);
    if (document.open(new_path.c_str(), error)) return true;
    if (!platform::entry_exists(new_path.c_str())) return false;  // not a clash of names
  }
  return false;
}

// The files of one run: the two fragments in the current folder and the new
// document beside the one it replaces, with what the standalone document
// says of the source and carries.
struct RunFiles {
  ViewerKind viewer = ViewerKind::kClassic;
  text_file::TextWriter page_list;
  text_file::TextWriter outline;
  text_file::TextWriter document;
  std::string folder;  // the folder of the document
  std::string document_path;
  std::string new_document_path;
  bool output_given = false;  // the document's path came with -o
  std::string name_text;      // the source's file name as HTML text
  std::string source_json;    // the source's file name inside a JSON string
  std::string source_folder;  // the source's absolute folder, in UTF-8
  std::unique_ptr<link_scan::References> references;
  carried_files::Outcome carried;
};

// Returns why the viewer cannot be made in `files.folder`, which does not
// exist, for a failure of `errno_value`.
std::string missing_folder_message(const RunFiles& files, int errno_value) {
  return platform::describe_failure("cannot create the viewer in", files.folder, errno_value) +
         (files.output_given ? "; -o must name a file in a folder that exists"
                             : "; give TEMP a folder that exists");
}

// Makes the fragments, then the new document. Returns false with the reason
// in `error`.
bool create_files(RunFiles& files, std::string_view source_path, FilesToRemove& cleanup,
                  std::string* error) {
  constexpr std::array<const char*, 2> kNames = {kPageListName, kOutlineName};
  const std::array<text_file::TextWriter*, 2> writers = {&files.page_list, &files.outline};
  if (!create_fragments(kNames, writers, source_path, cleanup, error)) return false;
  if (!create_new_document(files.document_path, files.document, files.new_document_path,
                           error)) {
    int reason = errno;
    if (!platform::entry_exists(files.folder.c_str())) {
      *error = missing_folder_message(files, reason);
    }
    return false;
  }
  cleanup.add(files.new_document_path);
  return true;
}

// Scans the open source into the fragments, leaving the outcome in `result`.
// The standalone document gets its opening, then the source's bytes in
// base64, taken from the blocks the scan reads. Returns false with the reason
// in `error`.
bool scan_source(text_file::ByteReader& source, std::string_view source_path, RunFiles& files,
                 page_list::ScanResult& result, std::string* error) {
  bool standalone = files.viewer == ViewerKind::kStandalone;
  base64::LineEncoder encoder{&files.document};
  if (standalone) {
    standalone_document::write_opening(files.document, files.name_text);
    source.hand_blocks_to(base64::block_consumer(encoder));
  }
  if (standalone) {
    result = viewer_data::write_fragments(source, files.page_list, files.outline,
                                          files.references.get());
    base64::finish(encoder);
  } else {
    result = page_list::write_fragments(source, files.page_list, files.outline, source_path);
  }
  bool closed = close_after(files.outline.close(error), files.page_list, error);
  source.close();
  if (!closed) return false;
  if (source.failed()) {
    *error = source.failure();
    return false;
  }
  return true;
}

// Writes the rest of the standalone document: the files it carries, then its
// data, script and body.
bool finish_standalone(RunFiles& files, const page_list::ScanResult& scan, std::string* error) {
  standalone_document::end_source(files.document);
  files.carried = carried_files::carry(files.document, *files.references, files.source_folder,
                                       platform::path_separator());
  return standalone_document::write_closing(
      files.document,
      {files.source_json, scan, kPageListName, kOutlineName, &files.carried,
       files.references.get()},
      files.name_text, error);
}

// Writes the rest of the document from the outcome of the scan and, once it
// is whole and closed, moves it onto the document's path in one step.
// Returns false with the reason in `error`; the new file is then removed by
// `cleanup` and an earlier document stays as it was.
bool finish_document(RunFiles& files, std::string_view source_path,
                     const page_list::ScanResult& scan, FilesToRemove& cleanup,
                     std::string* error) {
  bool written =
      files.viewer == ViewerKind::kClassic
          ? viewer_document::write_document(
                files.document, {source_path, scan, kPageListName, kOutlineName}, error)
          : finish_standalone(files, scan, error);
  if (!close_after(written, files.document, error)) return false;
  if (!platform::replace_file(files.new_document_path.c_str(), files.document_path.c_str())) {
    *error = platform::describe_failure("cannot replace", files.document_path, errno);
    return false;
  }
  cleanup.drop_last();
  return true;
}

// Tells the user who expected pages why the viewer has none.
void note_no_page_group(const std::string& source_path, ViewerKind viewer) {
  platform::note("found no page group (a line with <g id=\"page) in " + source_path +
                 (viewer == ViewerKind::kStandalone
                      ? "; the viewer shows the drawing whole"
                      : "; the viewer has no page to show"));
}

// Returns the folder part of `path`, without its last separator; "." when it
// has none.
std::string folder_of(std::string_view path) {
  std::string_view name = standalone_document::file_name(path, platform::path_separator());
  if (name.size() == path.size()) return ".";
  std::string_view folder = path.substr(0, path.size() - name.size() - 1);
  return folder.empty() ? std::string(path.substr(0, 1)) : std::string(folder);
}

// Puts the document's path and folder into `files`: the output's when
// `output` is given, else the default document's in the document folder.
// Returns false with the reason in `error`.
bool place_document(const std::string& output, RunFiles& files, std::string* error) {
  if (!output.empty()) {
    files.output_given = true;
    files.document_path = output;
    files.folder = folder_of(output);
    return true;
  }
  const char* folder = platform::document_folder(error);
  if (folder == nullptr) return false;
  files.folder = folder;
  if (!format_document_path(folder, platform::path_separator(), files.document_path)) {
    *error = std::string("the document path in ") + folder + " would be longer than 255 bytes";
    return false;
  }
  return true;
}

// Returns why the output at `path` may not be replaced, or an empty string:
// only a regular file is, never a link nor what a link leads to.
std::string output_refusal(const std::string& path) {
  switch (platform::entry_kind(path.c_str())) {
    case platform::EntryKind::kFolder:
      return path + " is a folder; -o names the file to write";
    case platform::EntryKind::kLink:
      return path + " is a symbolic link, which riruride does not replace; "
                    "remove it or name another file";
    case platform::EntryKind::kOther:
      return path + " is not a regular file; riruride replaces only a regular file";
    default:
      return std::string();
  }
}

// Returns the absolute folder of `source_path`, in UTF-8, for the links of
// the drawing; relative to the current folder when that cannot be found.
std::string source_folder(const std::string& utf8_path) {
  char separator = platform::path_separator();
  std::string folder = folder_of(utf8_path);
  if (carried_files::is_absolute(folder, separator)) return folder;
  std::string current;
  std::string ignored;
  if (!platform::current_directory(&current, &ignored)) return folder;
  return platform::path_to_utf8(current) + separator + folder;
}

// Readies what the standalone document says of the source: its file name,
// and the folder its links are read from.
void describe_source(const std::string& source_path, RunFiles& files) {
  std::string utf8_path = platform::path_to_utf8(source_path);
  std::string_view name = standalone_document::file_name(utf8_path, platform::path_separator());
  files.name_text = standalone_document::path_as_html_text(name);
  files.source_json = json_text::utf8_as_json(name);
  files.source_folder = source_folder(utf8_path);
  files.references = std::make_unique<link_scan::References>();
}

void open_viewer(const char* document_path, LaunchCommand& command) {
  std::string error;
  if (!platform::start_launch_command(command.data(), document_path, &error)) {
    platform::report("nothing could show the viewer (" + error + ")");
    platform::report(std::string("open it by hand: ") + document_path);
  }
}

}  // namespace

bool choose_viewer(std::optional<ViewerKind> chosen, const char* value,
                   std::string_view system_default, ViewerKind& viewer, std::string* error) {
  std::string_view name = value != nullptr && value[0] != '\0' ? value : system_default;
  std::optional<ViewerKind> named = viewer_named(name);
  if (!named) {
    *error = std::string(kViewerVariable) + " is \"" + std::string(name) +
             "\"; riruride knows \"" + std::string(kStandaloneName) + "\" and \"" +
             std::string(kClassicName) + "\" (or leave it unset)";
    return false;
  }
  viewer = chosen.value_or(*named);
  return true;
}

void remove_enclosing_quotes(std::string& argument) {
  if (!argument.empty() && argument.front() == '"') argument.erase(0, 1);
  if (!argument.empty() && argument.back() == '"') argument.pop_back();
}

bool format_document_path(std::string_view folder, char separator, std::string& path) {
  path.clear();
  if (folder.size() + 1 + std::strlen(kDocumentName) > kMaxDocumentPath) return false;
  path.append(folder);
  path += separator;
  path += kDocumentName;
  return true;
}

std::string several_files_message(const std::vector<std::string>& words) {
  if (words.size() < 2) return std::string();
  std::string listed;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!platform::names_regular_file(words[i].c_str())) return std::string();
    if (i != 0) listed += i + 1 == words.size() ? " and " : ", ";
    listed += words[i];
  }
  return "one drawing per run: " + listed + " are " + std::to_string(words.size()) +
         " files; run riruride once for each";
}

ExitStatus print(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
      std::fflush(stdout) != 0) {
    return fail(platform::describe_failure("cannot write", "standard output", errno));
  }
  return kExitDone;
}

ExitStatus run(std::string command_argument, const RunOptions& options) {
  std::string error;
  ViewerKind viewer = ViewerKind::kClassic;
  if (!choose_viewer(options.viewer, std::getenv(kViewerVariable), platform::default_viewer(),
                     viewer, &error)) {
    platform::report(error);
    return kExitUsage;
  }
  // -o writes the standalone viewer, whatever the variable says.
  if (!options.output.empty()) viewer = ViewerKind::kStandalone;

  // An argument of quotes alone names no file either.
  remove_enclosing_quotes(command_argument);
  if (command_argument.empty()) {
    platform::show_usage(viewer_document::kViewerCaption, kUsageText,
                         std::string(kCommandLineUsage) + std::string(kHelpHint));
    return kExitUsage;
  }

  std::string& source_path = command_argument;
  if (!platform::resolve_source_path(source_path, &error)) return fail(error);

  // Declared first, so that it removes the files once their writers are gone.
  FilesToRemove cleanup;
  RunFiles files;
  files.viewer = viewer;
  if (!place_document(options.output, files, &error)) return fail(error);
  std::string& document_path = files.document_path;
  if (files.output_given) {
    std::string refusal = output_refusal(document_path);
    if (!refusal.empty()) return fail(refusal);
  }

  // Checked before any file is made: the command that opens the document.
  LaunchCommand launch_command;
  if (options.open_viewer &&
      !platform::form_launch_command(document_path.c_str(), launch_command.data(),
                                     launch_command.size(), &error)) {
    return fail(error);
  }

  text_file::ByteReader source;
  if (!source.open(source_path.c_str(), &error)) {
    std::string several = several_files_message(options.words);
    return fail(several.empty() ? error : several);
  }
  // The new document would take the source's name, or write through it.
  if (platform::same_file(source_path.c_str(), document_path.c_str())) {
    return fail(files.output_given
                    ? "the source " + source_path + " is the output " + document_path +
                          "; riruride never writes over its source"
                    : "the source " + source_path + " is the viewer document " +
                          document_path +
                          ", which riruride replaces; give TEMP another folder or the source "
                          "another name");
  }
  if (viewer == ViewerKind::kStandalone) describe_source(source_path, files);

  platform::remove_created_files_on_interrupt();
  page_list::ScanResult scan;
  if (!create_files(files, source_path, cleanup, &error) ||
      !scan_source(source, source_path, files, scan, &error) ||
      !finish_document(files, source_path, scan, cleanup, &error)) {
    return fail(error);
  }
  cleanup.remove_all();
  if (scan.page_count == 0) note_no_page_group(source_path, viewer);
  for (const std::string& line : carried_files::report(files.carried)) platform::note(line);

  if (!options.open_viewer) return print(document_path + "\n");
  open_viewer(document_path.c_str(), launch_command);
  return kExitDone;
}

}  // namespace run_sequence
