/* The floor of riruride's own work on one source: the least a program can do
 * that reads the same source whole, in reads of the same size, and writes the
 * same number of bytes to the same files in the same order, in large writes,
 * without looking at a single byte. The benchmark times riruride against it.
 *
 * In order: creates the page-list and outline fragments in FOLDER; reads
 * SOURCE in 128 KiB reads and, as the reads go, writes each fragment's bytes
 * in 64 KiB writes, in step with the share of the source read so far; closes
 * them; writes the document's bytes under a new name and moves it onto the
 * document of the run before; deletes the fragments.
 *
 * usage: floor SOURCE PAGE_LIST_BYTES OUTLINE_BYTES DOCUMENT_BYTES FOLDER
 */

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kReadSize = 128 * 1024, kWriteSize = 64 * 1024 };

static char read_buffer[kReadSize];
static char write_buffer[kWriteSize];

struct Output {
  int fd;
  const char* path;
  long long total;   /* bytes this file receives in all */
  long long written;
};

static void fail(const char* what, const char* path) {
  fprintf(stderr, "floor: %s %s: %s\n", what, path, strerror(errno));
  exit(1);
}

static void open_output(struct Output* output, const char* folder, const char* name,
                        long long total, char* path, size_t capacity) {
  if ((size_t)snprintf(path, capacity, "%s/%s", folder, name) >= capacity) {
    fprintf(stderr, "floor: folder name too long\n");
    exit(2);
  }
  output->path = path;
  output->total = total;
  output->written = 0;
  output->fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output->fd < 0) fail("cannot create", path);
}

/* Writes whole write buffers while at least one is due, and the rest when
 * `final` is set. */
static void write_due(struct Output* output, long long due, int final) {
  while (output->written < due) {
    long long left = due - output->written;
    if (left < kWriteSize && !final) return;
    size_t size = left < kWriteSize ? (size_t)left : kWriteSize;
    ssize_t count = write(output->fd, write_buffer, size);
    if (count <= 0) fail("cannot write", output->path);
    output->written += count;
  }
}

static void close_output(struct Output* output) {
  write_due(output, output->total, 1);
  if (close(output->fd) != 0) fail("cannot close", output->path);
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

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: floor SOURCE PAGE_LIST_BYTES OUTLINE_BYTES DOCUMENT_BYTES FOLDER\n");
    return 2;
  }
  const char* source_path = argv[1];
  long long page_list_bytes = parse_size(argv[2]);
  long long outline_bytes = parse_size(argv[3]);
  long long document_bytes = parse_size(argv[4]);
  const char* folder = argv[5];
  memset(write_buffer, 'x', sizeof write_buffer);

  int source = open(source_path, O_RDONLY);
  if (source < 0) fail("cannot open", source_path);
  struct stat status;
  if (fstat(source, &status) != 0) fail("cannot stat", source_path);
  long long source_size = status.st_size > 0 ? (long long)status.st_size : 1;

  char page_list_path[4096], outline_path[4096], new_document_path[4096], document_path[4096];
  struct Output page_list, outline, document;
  open_output(&page_list, folder, "tmp2.htm", page_list_bytes, page_list_path,
              sizeof page_list_path);
  open_output(&outline, folder, "tmp3.htm", outline_bytes, outline_path,
              sizeof outline_path);

  long long read_so_far = 0;
  for (;;) {
    ssize_t count = read(source, read_buffer, sizeof read_buffer);
    if (count < 0) fail("cannot read", source_path);
    if (count == 0) break;
    read_so_far += count;
    /* In step with the source: the share read so far of each fragment. */
    double share = (double)read_so_far / (double)source_size;
    write_due(&page_list, (long long)(share * (double)page_list_bytes), 0);
    write_due(&outline, (long long)(share * (double)outline_bytes), 0);
  }
  close(source);
  close_output(&page_list);
  close_output(&outline);

  open_output(&document, folder, "zuvaduv_multiview.htm.new", document_bytes,
              new_document_path, sizeof new_document_path);
  close_output(&document);
  snprintf(document_path, sizeof document_path, "%s/zuvaduv_multiview.htm", folder);
  if (rename(new_document_path, document_path) != 0) fail("cannot replace", document_path);
  if (unlink(page_list_path) != 0) fail("cannot delete", page_list_path);
  if (unlink(outline_path) != 0) fail("cannot delete", outline_path);
  return 0;
}
