/*
 * Gathers the bytes a TextWriter is given in its buffer and writes each full buffer with one
 * fwrite to an unbuffered stream, or appends it to a string in memory. ByteReader reads a binary
 * stream block by block and hands each block to its consumer as soon as it is read. copy_text_file
 * joins the two: for a file of Origin::kTextWriter it first asks the system to copy the rest of
 * the stream, otherwise it copies through the reader's buffer, adding a CR before each LF that
 * lacks one. A failure keeps its errno so that a later call can describe it with the path.
 */
#include "stream/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "stream/wide_bytes.h"

namespace text_file {
namespace {

// A failed stream call that left errno at 0 still needs a reason.
int errno_or_io_error() { return errno != 0 ? errno : EIO; }

std::FILE* open_stream(const char* path, platform::OpenMode mode,
                       std::string_view action, std::string* error) {
  // Cleared first so that a failure reports the errno of this open and not one left by an earlier
  // call.
  errno = 0;
  std::FILE* file = platform::open_file(path, mode);
  if (file == nullptr) *error = platform::describe_failure(action, path, errno_or_io_error());
  return file;
}

}  // namespace

ByteReader::~ByteReader() { close(); }

bool ByteReader::open(const char* path, std::string* error) {
  // A stream already open is closed before the new one replaces it, and pos_ and end_ are reset so
  // bytes of the old file are never returned.
  close();
  path_ = path;
  read_errno_ = 0;
  pos_ = end_ = 0;
  file_ = open_stream(path, platform::OpenMode::kReadBytes, "cannot open", error);
  return file_ != nullptr;
}

void ByteReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool ByteReader::refill() {
  // While bytes are still buffered nothing is read. Once the stream has ended, close() has set
  // file_ to nullptr, so later calls return false without reading again.
  if (file_ == nullptr || pos_ != end_) return pos_ != end_;
  errno = 0;
  std::size_t count = std::fread(buffer_, 1, sizeof buffer_, file_);
  if (count == 0) {
    // A read of zero bytes means end or error; ferror tells them apart, and the stream is closed
    // either way, so read_errno_ is the only trace of an error.
    if (std::ferror(file_)) read_errno_ = errno_or_io_error();
    close();
    return false;
  }
  pos_ = 0;
  end_ = count;
  // The consumer sees the block before get() or take() moves pos_, so it receives every byte read
  // whether or not the caller looks at it.
  if (consumer_.take != nullptr) consumer_.take(consumer_.context, buffer_, count);
  return true;
}

std::string ByteReader::failure() const {
  return platform::describe_failure("cannot read", path_, read_errno_);
}

TextWriter::~TextWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextWriter::open(const char* path, std::string* error) {
  path_ = path;
  write_errno_ = 0;
  used_ = 0;
  memory_ = nullptr;
  file_ = open_stream(path, platform::OpenMode::kCreateNew, "cannot create", error);
  // The buffer here is the only one: each flush is one write of the system.
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
  return file_ != nullptr;
}

void TextWriter::open_in_memory(std::string* text) {
  path_.clear();
  write_errno_ = 0;
  used_ = 0;
  memory_ = text;
}

bool TextWriter::close(std::string* error) {
  // Flushed before memory_ is cleared so the last bytes reach the text in memory; a writer in
  // memory has no file and returns true here.
  flush_buffer();
  memory_ = nullptr;
  if (file_ == nullptr) return true;
  errno = 0;
  // A failed close is kept only when no write failed first, so the error describes the first
  // failure.
  if (std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno_or_io_error();
  file_ = nullptr;
  if (write_errno_ == 0) return true;
  *error = platform::describe_failure("cannot write", path_, write_errno_);
  return false;
}

// Copies the runs between line ends whole and puts CR LF for each "\n".
void TextWriter::write(std::string_view text) {
  while (!text.empty()) {
    const void* lf = std::memchr(text.data(), '\n', text.size());
    if (lf == nullptr) {
      write_bytes(text);
      return;
    }
    // For "a\nb" the run "a" is written, then CR LF, and the next pass finds no LF and writes "b"
    // as it is.
    std::size_t run = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    write_bytes(text.substr(0, run));
    write_bytes("\r\n");
    text.remove_prefix(run + 1);
  }
}

void TextWriter::write_blanks(std::size_t count) {
  static constexpr std::string_view kBlanks = "                                ";
  // Whole runs of 32 blanks, then the rest: a count of 70 gives 32, 32 and 6.
  for (; count > kBlanks.size(); count -= kBlanks.size()) write_bytes(kBlanks);
  write_bytes(kBlanks.substr(0, count));
}

bool TextWriter::copy_by_system(std::FILE* from) {
  // Buffered bytes must reach the file before the system appends to it, or they would land after
  // the copy.
  flush_buffer();
  if (from == nullptr || file_ == nullptr || write_errno_ != 0) return false;
  return platform::copy_to_end(from, file_);
}

void TextWriter::put_run(const char* bytes, std::size_t count) {
  while (count != 0) {
    if (used_ == sizeof buffer_) flush_buffer();
    // With used_ at 65530 of 65536 and count 10, 6 bytes fill the buffer, and the next pass
    // flushes it and puts the other 4.
    std::size_t part = std::min(count, sizeof buffer_ - used_);
    std::memcpy(buffer_ + used_, bytes, part);
    used_ += part;
    bytes += part;
    count -= part;
  }
}

void TextWriter::flush_buffer() {
  if (memory_ != nullptr) memory_->append(buffer_, used_);
  // After the first failed write the file gets no more bytes, but used_ still drops to 0 so
  // writing can go on into the buffer.
  if (used_ != 0 && write_errno_ == 0 && file_ != nullptr) {
    errno = 0;
    if (std::fwrite(buffer_, 1, used_, file_) != used_) write_errno_ = errno_or_io_error();
  }
  used_ = 0;
}

namespace {

// Writes `size` bytes at `bytes`, a CR before each LF that no CR precedes;
// `after_cr` tells whether the byte before them was a CR. Returns whether
// their last byte is a CR.
bool copy_text_run(const char* bytes, std::size_t size, bool after_cr, TextWriter& to) {
  const char* end = bytes + size;
  const char* run = bytes;
  // The loop below searches from the second byte on, so a LF at the block's start is checked here
  // against the last byte of the block before.
  if (size != 0 && bytes[0] == '\n' && !after_cr) {
    to.write_bytes("\r");
  }
  // Each LF found starts the next run, so the CR written before that run precedes it. For "\na\n"
  // with no CR before: CR, then "\na", then CR, then "\n", giving "\r\na\r\n".
  for (const char* lf = bytes; (lf = wide_bytes::find_lf_without_cr(lf + 1, end)) != nullptr;) {
    to.write_bytes(std::string_view(run, static_cast<std::size_t>(lf - run)));
    to.write_bytes("\r");
    run = lf;
  }
  to.write_bytes(std::string_view(run, static_cast<std::size_t>(end - run)));
  // An empty block passes on the state it was given.
  return size != 0 ? end[-1] == '\r' : after_cr;
}

}  // namespace

CopyResult copy_text_file(const char* path, Origin origin, TextWriter& to, std::string* error) {
  ByteReader reader;
  if (!reader.open(path, error)) return CopyResult::kNotOpened;
  // The system copy is tried only for a file a TextWriter wrote; when it returns false, the loop
  // below copies through the reader's buffer.
  if (origin == Origin::kTextWriter && to.copy_by_system(reader.unbuffered_stream())) {
    return CopyResult::kCopied;
  }
  // In a file a TextWriter wrote, a LF where the system's copy stopped had
  // its CR before it.
  bool after_cr = origin == Origin::kTextWriter;
  while (reader.refill()) {
    std::size_t size = reader.buffered_size();
    after_cr = copy_text_run(reader.buffered(), size, after_cr, to);
    reader.take(size);
  }
  // Only a read error is reported here; write failures wait for the caller's close().
  if (reader.failed()) {
    *error = reader.failure();
    return CopyResult::kReadFailed;
  }
  return CopyResult::kCopied;
}

}  // namespace text_file
