/* The bare floor of riruride's own work on one source: what any program pays
 * that reads the source whole with read() in 128 KiB reads, writes its
 * working files and its document at the sizes riruride writes them, with
 * write() in 1 MiB writes, and deletes the working files again. It never
 * looks at a byte, copies nothing from one file into another, truncates the
 * document of the run before instead of moving a new one onto it, and does
 * nothing else. The benchmarks time riruride against it.
 *
 * usage: floor SOURCE BYTES DOCUMENT [WORKING_BYTES WORKING_FILE]...
 *
 * Each working file is written (created, or truncated when an interrupted
 * run left it) before the document, and deleted after it.
 */

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kReadSize = 128 * 1024, kWriteSize = 1024 * 1024 };

static char buffer[kWriteSize];

static void fail(const char* what, const char* path) {
  fprintf(stderr, "floor: %s %s: %s\n", what, path, strerror(errno));
  exit(1);
}

static long long parse_size(const char* text) {
  char* end;
  errno = 0;
  long long value = strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 0) {
    fprintf(stderr, "floor: not a byte count: %s\n", text);
    exit(2);
  }
  return value;
}

/* Reads `path` to its end. */
static void read_whole(const char* path) {
  int source = open(path, O_RDONLY);
  if (source < 0) fail("cannot open", path);
  for (;;) {
    ssize_t count = read(source, buffer, kReadSize);
    if (count < 0) fail("cannot read", path);
    if (count == 0) break;
  }
  close(source);
}

/* Writes `total` bytes of the buffer to `path`, created or truncated. */
static void write_bytes(const char* path, long long total) {
  int output = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output < 0) fail("cannot create", path);
  for (long long written = 0; written < total;) {
    long long left = total - written;
    ssize_t count = write(output, buffer, left < kWriteSize ? (size_t)left : kWriteSize);
    if (count <= 0) fail("cannot write", path);
    written += count;
  }
  if (close(output) != 0) fail("cannot close", path);
}

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    fprintf(stderr, "usage: floor SOURCE BYTES DOCUMENT [WORKING_BYTES WORKING_FILE]...\n");
    return 2;
  }
  long long total = parse_size(argv[2]);
  for (int i = 4; i < argc; i += 2) parse_size(argv[i]);
  read_whole(argv[1]);
  for (int i = 4; i < argc; i += 2) write_bytes(argv[i + 1], parse_size(argv[i]));
  write_bytes(argv[3], total);
  for (int i = 4; i < argc; i += 2) {
    if (unlink(argv[i + 1]) != 0) fail("cannot delete", argv[i + 1]);
  }
  return 0;
}
