#ifndef RIRURIDE_PLATFORM_PLATFORM_H_
#define RIRURIDE_PLATFORM_PLATFORM_H_

// Everything riruride does differently per operating system. Each OS has one
// implementation file (platform_posix.cpp, platform_windows.cpp); what all
// systems share is in failure_message.cpp. Nothing here depends on the rest
// of riruride.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Returns "`action` `path`: `the system's reason for errno_value`".
std::string describe_failure(std::string_view action, std::string_view path,
                             int errno_value);

// Returns `text` with every control character (below 0x20, and 0x7F) written
// as \n, \r, \t or \xHH, so that a message stays one line.
std::string escape_control_characters(std::string_view text);

enum class OpenMode { kReadBytes, kCreateNew };

// Opens `path` as a binary stream, letting other programs read and write the
// file meanwhile. Returns nullptr with errno set on failure; a directory is
// refused for reading with EISDIR. kCreateNew makes a new file that only its
// owner may read and write, and fails with EEXIST when anything, even a link,
// has that name: an existing file is never opened for writing. Should
// SIGINT, SIGTERM or SIGHUP end the process, a file made so is removed unless
// remove_file or replace_file has taken it over (POSIX; see
// remove_created_files_on_interrupt).
std::FILE* open_file(const char* path, OpenMode mode);

enum class FileOpening { kOpened, kNotRegular, kFailed };

// Opens `path` for reading, links followed, when it is a regular file, and
// puts its size in `size`: a FIFO, a device or a folder is never opened so
// that a read could wait or never end. Returns kFailed with errno set when it
// cannot be opened or examined, kNotRegular when it is something else than a
// regular file; `file` is set only on kOpened.
FileOpening open_regular_file(const char* path, std::FILE** file, std::uint64_t* size);

// Deletes `path`, a file this process made. Returns false when it could not
// be deleted.
bool remove_file(const char* path);

// Returns true when anything, even a link that leads nowhere, is known to
// have the name `path`.
bool entry_exists(const char* path);

enum class EntryKind { kNone, kFile, kFolder, kLink, kOther };

// Returns what has the name `path`, a link not followed: nothing, a regular
// file, a folder, a symbolic link (on Windows any reparse point) or something
// else (a FIFO, a socket, a device).
EntryKind entry_kind(const char* path);

// Returns true when `path` names a regular file, links followed.
bool names_regular_file(const char* path);

// Returns true when `first` and `second` both exist and are the same file
// (the same device and inode, or volume and file index), links followed.
bool same_file(const char* first, const char* second);

// Moves the file `from` onto the name `to` in one step, replacing whatever
// entry has that name without following it. Returns false with errno set.
bool replace_file(const char* from, const char* to);

// Copies the stream `from`, from its position to its end, onto the stream
// `to` at its position, inside the system without passing the bytes through
// this process (copy_file_range on Linux); neither stream may hold buffered
// bytes. Returns true when it reached the end of `from`. Returns false where
// the system cannot or will not copy so (another file system, an old kernel,
// another system, a failed read or write): both positions then stand just
// past what was copied, and the caller copies the rest by reading and
// writing, which meets any failure again and reports it.
bool copy_to_end(std::FILE* from, std::FILE* to);

// From now on SIGINT, SIGTERM and SIGHUP remove the files that open_file made
// and that are still there, then end the process as the signal would have.
// A signal that is ignored or already handled (as under nohup, or by a
// fuzzer that runs riruride in its own process) is left so. Windows has no
// such signals for a program without a console: nothing is done there.
void remove_created_files_on_interrupt();

// Puts the current directory into `folder`. Returns false with the reason in
// `error` when it cannot be found.
bool current_directory(std::string* folder, std::string* error);

// Returns the byte that joins the document folder and the document's name.
char path_separator();

// Returns the folder that receives the viewer document, or nullptr (with the
// reason in `error`) when the environment names none or the default folder
// is not fit for it. On POSIX the default, when TEMP and TMPDIR are unset or
// empty, is /tmp/riruride-<uid>: made private (0700) when missing, and used
// only when it is a real folder of the user's that no one else may write.
const char* document_folder(std::string* error);

// Turns the source path, as the command argument gave it, into the path that
// the document's embeds can use from the document's folder. Returns false with
// the reason in `error` when that is not possible.
bool resolve_source_path(std::string& path, std::string* error);

// Returns the path's text in UTF-8, from the system's encoding of paths:
// UTF-8 already on Linux and macOS (returned as it is, valid or not), the
// ANSI code page on Windows (a byte it cannot map becomes its default
// character).
std::string path_to_utf8(std::string_view path);

// Returns the UTF-8 text `utf8` as a path in the system's encoding, the
// inverse of path_to_utf8: as it is on Linux and macOS; in the ANSI code page
// on Windows, or empty when a character has no place in it.
std::string path_from_utf8(std::string_view utf8);

// Returns the Shift-JIS (code page 932) bytes `text` in UTF-8, or `text` as it
// is when the system cannot convert them.
std::string shift_jis_to_utf8(std::string_view text);

// Returns the value of RIRURIDE_VIEWER that this system's riruride follows
// when nothing chooses: "standalone" on Linux and macOS, whose browsers
// cannot turn the classic document's embedded copies to their pages;
// "classic" on Windows.
const char* default_viewer();

// Shows the usage message: `caption` (Shift-JIS bytes) over how to start
// riruride there. Windows, where a drawing is dropped onto riruride.exe,
// shows `drop_text` (Shift-JIS bytes) in a box; POSIX, where riruride is run
// from the command line, writes `command_line_text` (UTF-8) to standard
// error.
void show_usage(std::string_view caption, std::string_view drop_text,
                std::string_view command_line_text);

// Tells the user about a failure or a notice, in one line of text: control
// characters in it are shown escaped.
void report(std::string_view message);

// As report, for something worth knowing about a run that went well: on
// Windows it is written only where a parent hands down a standard error, and
// never shown in a box.
void note(std::string_view message);

// Forms into `command` (of `capacity` bytes) the command that opens the
// document at `document_path`. Returns false with the reason in `error` when
// it cannot be formed or would not fit; the command is never truncated.
bool form_launch_command(const char* document_path, char* command,
                         std::size_t capacity, std::string* error);

// Starts the command formed by form_launch_command without waiting for a
// browser. Returns false with the reason in `error` when it is known that
// nothing could show the document: on POSIX, no command of BROWSER started
// and the desktop's opener (xdg-open, open) either did not start or ended in
// failure within five seconds; an opener still running then is taken for one
// that runs a browser until it is closed. Windows cannot tell: there it
// returns true.
bool start_launch_command(const char* command, const char* document_path,
                          std::string* error);

}  // namespace platform

#endif  // RIRURIDE_PLATFORM_PLATFORM_H_
