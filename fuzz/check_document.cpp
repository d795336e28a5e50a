// Checks one viewer document against the rules the fuzz target holds every
// document to, for the test scripts:
//
//   riruride_check_document DOCUMENT SOURCE_PATH
//
// SOURCE_PATH is the source path as the document must name it, byte for byte.
// Prints "pages N page-bar" or "pages N outline" and exits 0 when every rule
// holds; prints the first broken rule and exits 1 otherwise; exits 2 when the
// document cannot be read or on a usage error.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/document_shape.h"

namespace {

// Reads the whole file at `path` into `bytes`; false with a message if not.
bool read_whole_file(const char* path, std::string& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "riruride_check_document: cannot open %s: %s\n", path,
                 std::strerror(errno));
    return false;
  }
  char chunk[64 * 1024];
  while (std::size_t count = std::fread(chunk, 1, sizeof chunk, file)) bytes.append(chunk, count);
  bool read = std::ferror(file) == 0;
  std::fclose(file);
  if (!read) std::fprintf(stderr, "riruride_check_document: cannot read %s\n", path);
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: riruride_check_document DOCUMENT SOURCE_PATH\n");
    return 2;
  }
  std::string document;
  if (!read_whole_file(argv[1], document)) return 2;
  document_shape::Shape shape = document_shape::check(document, argv[2]);
  if (!shape.kept) {
    std::printf("%s\n", shape.broken.c_str());
    return 1;
  }
  std::printf("pages %lld %s\n", shape.page_count, shape.outline ? "outline" : "page-bar");
  return 0;
}
