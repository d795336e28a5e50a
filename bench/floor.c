/* The bare floor of riruride's own work on one source: what any program pays
 * that reads the source whole and writes as many bytes as riruride writes,
 * with read() and write() through 64 KiB buffers and nothing else. It never
 * looks at a byte, writes a single file (truncating the one of the run
 * before), and makes, renames or deletes nothing else. The benchmark times
 * riruride against it.
 *
 * usage: floor SOURCE BYTES OUTPUT
 */

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBufferSize = 64 * 1024 };

static char buffer[kBufferSize];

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
    ssize_t count = read(source, buffer, sizeof buffer);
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
    ssize_t count = write(output, buffer, left < kBufferSize ? (size_t)left : kBufferSize);
    if (count <= 0) fail("cannot write", path);
    written += count;
  }
  if (close(output) != 0) fail("cannot close", path);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: floor SOURCE BYTES OUTPUT\n");
    return 2;
  }
  long long total = parse_size(argv[2]);
  read_whole(argv[1]);
  write_bytes(argv[3], total);
  return 0;
}
