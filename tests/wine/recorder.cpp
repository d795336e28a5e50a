// The tests' stand-in for explorer.exe: leaves a record of its own command
// line, as GetCommandLineA gives it, in the folder named by the environment
// variable RIRURIDE_RECORDER_DIR, and ends. The record is the file
// "launch-<process id>" holding the command line and a NUL byte; it is
// written under another name first, so that it is never seen half-written.
// Exit code 0 when the record was made, 1 otherwise.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char* folder = std::getenv("RIRURIDE_RECORDER_DIR");
  if (folder == nullptr || folder[0] == '\0') return 1;
  std::string record = std::string(folder) + "\\launch-" + std::to_string(GetCurrentProcessId());
  std::string partial = record + ".part";
  const char* line = GetCommandLineA();
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return 1;
  std::size_t size = std::strlen(line) + 1;
  bool written = std::fwrite(line, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 1;
  return MoveFileA(partial.c_str(), record.c_str()) ? 0 : 1;
}
