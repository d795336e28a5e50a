// The entry point on Linux and macOS. Windows hands riruride the rest of its
// command line as one path; here the arguments are joined with single blanks
// to give the same command argument. A first argument --standalone chooses
// the standalone viewer, as RIRURIDE_VIEWER=standalone does.

#include <csignal>
#include <string>
#include <string_view>

#include "app/run_sequence.h"

int main(int argc, char** argv) {
  // Past a file size limit (ulimit -f) the system would kill riruride with
  // SIGXFSZ and leave its fragments behind; ignored, the write fails instead
  // and the run cleans up and reports it like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  run_sequence::RunOptions options;
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]) == "--standalone") {
    options.viewer = run_sequence::ViewerKind::kStandalone;
    first = 2;
  }
  std::string command_argument;
  for (int i = first; i < argc; ++i) {
    if (i > first) command_argument += ' ';
    command_argument += argv[i];
  }
  return run_sequence::run(std::move(command_argument), options);
}
