// Linux and macOS. There is no shell to hand the document to, so the viewer
// is opened by one of the user's $BROWSER commands or the desktop's opener,
// and messages go to standard error.

#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/browser_list.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {
namespace {

#if defined(__APPLE__)
constexpr const char* kDesktopOpener = "open";
#else
constexpr const char* kDesktopOpener = "xdg-open";
#endif

// How long the desktop's opener is watched for a failure. It hands the
// document to a browser and ends within a second or so; without a desktop
// xdg-open runs the browser itself, until the browser is closed.
constexpr std::chrono::milliseconds kOpenerPatience{5000};
constexpr std::chrono::milliseconds kOpenerPoll{20};

const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The signals after which the files this process made are removed.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The files open_file made and nothing has taken over yet. The signal
// handler reads them, so they live in fixed buffers, changed only while the
// interrupts are held. A run makes four files at most; a file made while all
// are in use (by a program that deletes its files by other means) is made
// all the same, without this care.
struct CreatedFile {
  volatile std::sig_atomic_t in_use = 0;
  char path[PATH_MAX] = {};
};
CreatedFile created_files[8];

// Holds back the interrupts for its lifetime: a file is never made or
// removed without its entry in created_files changing with it.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (int number : kInterrupts) sigaddset(&interrupts, number);
    sigprocmask(SIG_BLOCK, &interrupts, &before_);
  }
  ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t before_;
};

// Returns false when `path` does not fit the buffers.
bool remember_created(const char* path) {
  std::size_t size = std::strlen(path);
  if (size >= sizeof created_files[0].path) return false;
  for (CreatedFile& file : created_files) {
    if (file.in_use) continue;
    std::memcpy(file.path, path, size + 1);
    file.in_use = 1;
    return true;
  }
  return true;
}

void forget_created(const char* path) {
  for (CreatedFile& file : created_files) {
    if (file.in_use && std::strcmp(file.path, path) == 0) file.in_use = 0;
  }
}

// Only async-signal-safe calls: unlink, signal, raise. The signal, raised
// again with its default action, ends the process once the handler returns.
extern "C" void remove_created_and_end(int number) {
  for (CreatedFile& file : created_files) {
    if (file.in_use) unlink(file.path);
  }
  std::signal(number, SIG_DFL);
  std::raise(number);
}

// Creates `path` exclusively, never through a link, for the owner alone.
std::FILE* create_new_file(const char* path) {
  InterruptsHeld held;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  int reason = ENAMETOOLONG;   // too long to remember
  if (remember_created(path)) {
    if (std::FILE* file = fdopen(fd, "wb")) return file;
    reason = errno;
  }
  close(fd);
  unlink(path);
  forget_created(path);
  errno = reason;
  return nullptr;
}

// The default folder of the document: /tmp/riruride-<uid>, made when
// missing. Returns nullptr, with the reason in `error`, unless it is a
// folder (not a link) of this user's that no one else may write.
const char* private_default_folder(std::string* error) {
  static char folder[64];
  uid_t user = geteuid();
  std::snprintf(folder, sizeof folder, "/tmp/riruride-%lu", static_cast<unsigned long>(user));
  if (mkdir(folder, 0700) != 0 && errno != EEXIST) {
    *error = describe_failure("cannot create", folder, errno);
    return nullptr;
  }
  struct stat status;
  if (lstat(folder, &status) != 0) {
    *error = describe_failure("cannot examine", folder, errno);
    return nullptr;
  }
  const char* why = nullptr;
  if (!S_ISDIR(status.st_mode)) {
    why = "it is not a folder";
  } else if (status.st_uid != user) {
    why = "it belongs to another user";
  } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    why = "others may write in it";
  }
  if (why == nullptr) return folder;
  *error = std::string("the document folder ") + folder + " is not safe to use: " + why +
           "; remove it, or name another folder in TEMP";
  return nullptr;
}

void write_to_stderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// Starts the program words[0] with `words` as its arguments, in a session of
// its own, and puts its process id in `child`. Returns 0, or the reason it
// could not be started.
int spawn_detached(const browser_list::Command& words, pid_t* child) {
  std::vector<char*> arguments;
  for (const std::string& word : words) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
#if defined(POSIX_SPAWN_SETSID)
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#endif
  int result = posix_spawnp(child, arguments[0], nullptr, &attributes, arguments.data(),
                            environ);
  posix_spawnattr_destroy(&attributes);
  return result;
}

// Waits up to kOpenerPatience for the opener `child` to end. Returns false,
// with how it ended in `error`, when it ended in failure; true when it ended
// well or still runs.
bool opener_did_not_fail(pid_t child, const char* opener, std::string* error) {
  auto deadline = std::chrono::steady_clock::now() + kOpenerPatience;
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kOpenerPoll);
  }
  if (ended != child) return true;
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return true;
    *error = std::string(opener) + " ended with exit status " +
             std::to_string(WEXITSTATUS(status));
  } else {
    *error = std::string(opener) + " ended by signal " + std::to_string(WTERMSIG(status));
  }
  return false;
}

}  // namespace

// POSIX lets fopen open a directory for reading, and the read fails only
// later; riruride refuses it at once, before any file is made.
std::FILE* open_file(const char* path, OpenMode mode) {
  if (mode == OpenMode::kCreateNew) return create_new_file(path);
  std::FILE* file = std::fopen(path, "rb");
  struct stat status;
  if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

// O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the file,
// once known to be regular, is read as usual.
FileOpening open_regular_file(const char* path, std::FILE** file, std::uint64_t* size) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FileOpening::kFailed;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    int reason = errno;
    close(fd);
    errno = reason;
    return FileOpening::kFailed;
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return FileOpening::kNotRegular;
  }
  int flags = fcntl(fd, F_GETFL);
  std::FILE* stream = nullptr;
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ||
      (stream = fdopen(fd, "rb")) == nullptr) {
    int reason = errno;
    close(fd);
    errno = reason;
    return FileOpening::kFailed;
  }
  *file = stream;
  *size = static_cast<std::uint64_t>(status.st_size);
  return FileOpening::kOpened;
}

bool remove_file(const char* path) {
  InterruptsHeld held;
  bool removed = unlink(path) == 0;
  forget_created(path);
  return removed;
}

bool entry_exists(const char* path) {
  struct stat status;
  return lstat(path, &status) == 0;
}

EntryKind entry_kind(const char* path) {
  struct stat status;
  if (lstat(path, &status) != 0) return EntryKind::kNone;
  if (S_ISREG(status.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(status.st_mode)) return EntryKind::kFolder;
  if (S_ISLNK(status.st_mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

bool names_regular_file(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool same_file(const char* first, const char* second) {
  struct stat one;
  struct stat other;
  return stat(first, &one) == 0 && stat(second, &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

bool replace_file(const char* from, const char* to) {
  InterruptsHeld held;
  if (std::rename(from, to) != 0) return false;
  forget_created(from);
  return true;
}

// Some kernels copy nothing at all from files of /proc and /sys, which show a
// size of 0 (Linux 5.3 to 5.18): a copy of no bytes at the start is left to
// the caller's own copy, as every error is.
bool copy_to_end(std::FILE* from, std::FILE* to) {
#if defined(__linux__)
  constexpr std::size_t kMostPerCall = std::size_t{1} << 30;
  int in = fileno(from);
  int out = fileno(to);
  for (bool started = false;; started = true) {
    ssize_t copied = copy_file_range(in, nullptr, out, nullptr, kMostPerCall, 0);
    if (copied < 0) return false;
    if (copied == 0) return started;
  }
#else
  (void)from;
  (void)to;
  return false;
#endif
}

void remove_created_files_on_interrupt() {
  struct sigaction action = {};
  action.sa_handler = remove_created_and_end;
  sigemptyset(&action.sa_mask);
  for (int number : kInterrupts) sigaddset(&action.sa_mask, number);
  for (int number : kInterrupts) {
    struct sigaction before;
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_DFL) {
      sigaction(number, &action, nullptr);
    }
  }
}

// getcwd, not std::filesystem, which would bring much of the C++ library's
// locale code into the program; the buffer grows until the path fits.
bool current_directory(std::string* folder, std::string* error) {
  std::string path(PATH_MAX, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) {
      *error = describe_failure("cannot find", "the current directory", errno);
      return false;
    }
    path.resize(2 * path.size());
  }
  path.resize(std::strlen(path.c_str()));
  *folder = std::move(path);
  return true;
}

char path_separator() { return '/'; }

// TEMP is the name riruride knows from Windows; here TMPDIR is the usual one.
// /tmp itself is shared with every user, who could put anything at the
// document's name; the default is a folder of the user's own below it.
const char* document_folder(std::string* error) {
  if (const char* temp = non_empty_env("TEMP")) return temp;
  if (const char* tmpdir = non_empty_env("TMPDIR")) return tmpdir;
  return private_default_folder(error);
}

// The document lies in another folder than the source, so the embeds need the
// source's absolute path.
bool resolve_source_path(std::string& path, std::string* error) {
  if (path.front() == '/') return true;
  std::string current;
  if (!current_directory(&current, error)) return false;
  path = current + "/" + path;
  return true;
}

std::string path_to_utf8(std::string_view path) { return std::string(path); }

std::string path_from_utf8(std::string_view utf8) { return std::string(utf8); }

// A character of one Shift-JIS byte (half-width katakana) takes three in
// UTF-8: the output has room for three bytes per byte.
std::string shift_jis_to_utf8(std::string_view text) {
  iconv_t converter = iconv_open("UTF-8", "SHIFT_JIS");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string input(text);
  std::string output(text.size() * 3 + 16, '\0');
  char* in = input.data();
  char* out = output.data();
  std::size_t in_left = input.size();
  std::size_t out_left = output.size();
  std::size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1)) return std::string(text);
  output.resize(output.size() - out_left);
  return output;
}

const char* default_viewer() { return "standalone"; }

void show_usage(std::string_view caption, std::string_view, std::string_view command_line_text) {
  write_to_stderr(shift_jis_to_utf8(caption));
  write_to_stderr("\n");
  write_to_stderr(command_line_text);
  write_to_stderr("\n");
}

void report(std::string_view message) {
  write_to_stderr("riruride: ");
  write_to_stderr(escape_control_characters(message));
  write_to_stderr("\n");
}

void note(std::string_view message) { report(message); }

// The command is the value of BROWSER, the commands to try before the
// desktop's opener. It is checked here, so that a broken one stops the run
// before any file is made.
bool form_launch_command(const char* document_path, char* command,
                         std::size_t capacity, std::string* error) {
  const char* browser = non_empty_env("BROWSER");
  std::string_view list = browser != nullptr ? browser : "";
  if (list.size() >= capacity) {
    *error = "the browser commands in BROWSER are longer than " +
             std::to_string(capacity - 1) + " bytes";
    return false;
  }
  std::vector<browser_list::Command> commands;
  if (!browser_list::split(list, document_path, commands, error)) return false;
  std::memcpy(command, list.data(), list.size());
  command[list.size()] = '\0';
  return true;
}

// Tries the commands of BROWSER in order, then the desktop's opener, until
// one starts. Each is started in a session of its own, so that the browser
// outlives riruride. A command of BROWSER may be the browser itself and is
// never waited for; the opener's failure is its last word, so it is watched
// for a while (see opener_did_not_fail).
bool start_launch_command(const char* command, const char* document_path,
                          std::string* error) {
  std::vector<browser_list::Command> commands;
  if (!browser_list::split(command, document_path, commands, error)) return false;
  error->clear();
  pid_t child = 0;
  for (const browser_list::Command& words : commands) {
    int result = spawn_detached(words, &child);
    if (result == 0) return true;
    *error += describe_failure("cannot start", words.front(), result) + "; ";
  }
  int result = spawn_detached({kDesktopOpener, document_path}, &child);
  if (result != 0) {
    *error += describe_failure("cannot start", kDesktopOpener, result);
    return false;
  }
  std::string opener_error;
  if (opener_did_not_fail(child, kDesktopOpener, &opener_error)) return true;
  *error += opener_error;
  return false;
}

}  // namespace platform
