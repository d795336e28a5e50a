// The fuzz target: any bytes become the source file of one whole run of
// riruride (scan, fragments, document, cleanup) in a scratch folder of its
// own, and the written document is checked against rules that hold for every
// input. A broken rule aborts with a description, so that libFuzzer keeps the
// input; the same code replays saved inputs in the ordinary test build.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "app/run_sequence.h"
#include "fuzz/document_shape.h"

// Sends the sanitizers' reports to another descriptor; present only in a
// build with a sanitizer.
extern "C" [[gnu::weak]] void __sanitizer_set_report_fd(void* fd);

namespace fuzz_run {
namespace {

struct Scratch {
  std::string base;           // removed with everything in it when the process ends
  std::string work;           // the current directory during a run
  std::string temp;           // TEMP during a run
  std::string source;         // the source file, absolute
  std::string document;       // the viewer document
  std::string messages;       // what the run wrote to standard error
  std::string output;         // what the run wrote to standard output
  int original_directory = -1;
  int report_fd = 2;          // the standard error this process started with
};

Scratch scratch;

// Writes `text` and a line end to the standard error the process started
// with, which the runs' own messages never reach, and aborts.
[[noreturn]] void fail(const std::string& text) {
  std::string line = "riruride fuzz: " + text + "\n";
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t count = write(scratch.report_fd, line.data() + done, line.size() - done);
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  std::abort();
}

[[noreturn]] void fail_setup(const std::string& what) {
  fail("setup failed: " + what + ": " + std::strerror(errno));
}

void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch.base, ignored);
}

void write_whole_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) fail_setup("cannot create " + path);
  if ((size != 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
    fail_setup("cannot write " + path);
  }
}

// Returns the whole file at `path`; aborts when it cannot be read.
std::string read_whole_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) fail_setup("cannot open " + path);
  std::string bytes;
  char chunk[64 * 1024];
  while (std::size_t count = std::fread(chunk, 1, sizeof chunk, file)) {
    bytes.append(chunk, count);
  }
  if (std::ferror(file)) fail_setup("cannot read " + path);
  std::fclose(file);
  return bytes;
}

// The document keeps every rule of document_shape for this run's source.
// Returns the document's page count.
long long check_document(std::string_view document) {
  document_shape::Shape shape = document_shape::check(document, scratch.source);
  if (!shape.kept) fail("check failed: " + shape.broken);
  return shape.page_count;
}

// Only the document may remain after a run: no fragment, nothing else.
void check_no_litter() {
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.work, code)) {
    fail("check failed: " + entry.path().string() + " left behind");
  }
  if (code) fail_setup("cannot list " + scratch.work);
}

// The standalone document's data keeps the rules of document_shape.
// Returns the document's page count.
long long check_viewer_data(std::string_view document) {
  document_shape::Shape shape = document_shape::check_viewer_data(document);
  if (!shape.kept) fail("check failed: " + shape.broken);
  return shape.page_count;
}

// A run that opens no viewer prints the document's path on standard output;
// on standard error it says only, in one line, that it found no page group
// when the document has `page_count` 0, then, one line each, what it carried
// of the files the drawing links and what it left out. Anything else means
// it went wrong.
void check_messages(long long page_count) {
  std::string messages = read_whole_file(scratch.messages);
  std::string_view rest = messages;
  bool noted = false;
  bool known = true;
  while (!rest.empty() && known) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    auto starts = [&](std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; };
    if (starts("riruride: found no page group ") && !noted) {
      noted = true;
    } else {
      known = end != std::string_view::npos &&
              (starts("riruride: carried ") || starts("riruride: left out "));
    }
  }
  if (!known || noted != (page_count == 0)) {
    fail("check failed: unexpected messages: " + document_shape::printable(messages));
  }
  std::string output = read_whole_file(scratch.output);
  if (output != scratch.document + "\n") {
    fail("check failed: unexpected output: " + document_shape::printable(output));
  }
}

// Points descriptor `fd` at the file `path`, emptied. Returns a copy of what
// `fd` was before, for restore().
int redirect(int fd, const std::string& path) {
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int saved = dup(fd);
  if (file < 0 || saved < 0 || dup2(file, fd) < 0) fail_setup("cannot capture into " + path);
  close(file);
  return saved;
}

void restore(int fd, int saved) {
  if (dup2(saved, fd) < 0) fail_setup("cannot restore descriptor " + std::to_string(fd));
  close(saved);
}

// Runs riruride on the source without opening the viewer, writing the
// document of `viewer`, its standard error going to the messages file and its
// standard output to the output file, and returns its exit status.
ExitStatus run_captured(run_sequence::ViewerKind viewer) {
  std::fflush(stdout);
  std::fflush(stderr);
  int saved_stdout = redirect(1, scratch.output);
  int saved_stderr = redirect(2, scratch.messages);
  if (chdir(scratch.work.c_str()) != 0) fail_setup("cannot enter " + scratch.work);
  run_sequence::RunOptions no_viewer;
  no_viewer.open_viewer = false;
  no_viewer.viewer = viewer;
  ExitStatus status = run_sequence::run(scratch.source, no_viewer);
  if (fchdir(scratch.original_directory) != 0) fail_setup("cannot go back");
  std::fflush(stdout);
  std::fflush(stderr);
  restore(2, saved_stderr);
  restore(1, saved_stdout);
  return status;
}

// Runs riruride for the document of `viewer` and checks its end, that it
// left nothing behind, its document by `check` and its messages.
void run_and_check(run_sequence::ViewerKind viewer, long long (*check)(std::string_view)) {
  ExitStatus status = run_captured(viewer);
  if (status != kExitDone) {
    fail("check failed: the run ended with " + std::to_string(static_cast<int>(status)) +
         ": " + document_shape::printable(read_whole_file(scratch.messages)));
  }
  check_no_litter();
  check_messages(check(read_whole_file(scratch.document)));
}

}  // namespace

// Makes the scratch folder below TMPDIR (or /tmp) and points TEMP into it.
// The runs open no viewer, so that no process is started per input; each
// prints where the document is. Aborts on failure.
void set_up() {
  scratch.report_fd = dup(2);
  if (scratch.report_fd < 0) fail_setup("cannot keep standard error");
  if (__sanitizer_set_report_fd != nullptr) {
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(scratch.report_fd)));
  }
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = std::string(tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp") +
                        "/riruride-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fail_setup("cannot make " + pattern);
  scratch.base = pattern;
  std::atexit(remove_scratch);
  scratch.work = scratch.base + "/work";
  scratch.temp = scratch.base + "/temp";
  scratch.source = scratch.base + "/source.svg";
  scratch.document = scratch.temp + "/" + run_sequence::kDocumentName;
  scratch.messages = scratch.base + "/messages.txt";
  scratch.output = scratch.base + "/output.txt";
  std::error_code code;
  if (!std::filesystem::create_directory(scratch.work, code) ||
      !std::filesystem::create_directory(scratch.temp, code)) {
    fail_setup("cannot make the folders in " + scratch.base);
  }
  setenv("TEMP", scratch.temp.c_str(), 1);
  scratch.original_directory = open(".", O_RDONLY | O_DIRECTORY);
  if (scratch.original_directory < 0) fail_setup("cannot open the current directory");
}

// Runs riruride on `data` as its source, over a stale document of an earlier
// run, for the classic document and then the standalone one, and checks each
// result. Aborts with a description when a rule breaks.
void run_one(const std::uint8_t* data, std::size_t size) {
  write_whole_file(scratch.source, data, size);
  std::string stale(4096, 'x');
  write_whole_file(scratch.document, reinterpret_cast<const std::uint8_t*>(stale.data()),
                   stale.size());
  run_and_check(run_sequence::ViewerKind::kClassic, check_document);
  run_and_check(run_sequence::ViewerKind::kStandalone, check_viewer_data);
}

}  // namespace fuzz_run

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_run::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_run::run_one(data, size);
  return 0;
}
