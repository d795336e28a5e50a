#ifndef RIRURIDE_STREAM_TEXT_FILE_H_
#define RIRURIDE_STREAM_TEXT_FILE_H_

// riruride's own file layer on top of binary streams, so that every system
// writes the same bytes: in text written by TextWriter each "\n" reaches the
// disk as CR LF and every other byte, 0x1A included, is written as it is.
// ByteReader reads raw bytes.

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace text_file {

// What takes each block a reader reads, before any of it is taken:
// take(context, bytes, size).
struct BlockConsumer {
  void (*take)(void* context, const char* bytes, std::size_t size) = nullptr;
  void* context = nullptr;
};

// Reads a binary stream through a fixed buffer of its own. A read error ends
// the stream like its end does; failed() tells the two apart afterwards.
class ByteReader {
 public:
  // The most bytes one read of the stream takes in.
  static constexpr std::size_t kBufferSize = 128 * 1024;

  ByteReader() = default;
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;
  ~ByteReader();

  // Opens `path` for reading. Returns false with the reason in `error`.
  bool open(const char* path, std::string* error);
  // Closes the stream; safe to call when it is not open.
  void close();

  // Returns the next byte (0-255), or EOF at the end or after a read error.
  int get() {
    if (pos_ == end_ && !refill()) return EOF;
    return static_cast<unsigned char>(buffer_[pos_++]);
  }
  // The bytes buffered but not yet taken; take(n) consumes n of them.
  const char* buffered() const { return buffer_ + pos_; }
  std::size_t buffered_size() const { return end_ - pos_; }
  void take(std::size_t count) { pos_ += count; }
  // Fills the buffer when it is empty. Returns false at the end of the stream.
  bool refill();

  // The open stream while the buffer holds none of its bytes, else nullptr:
  // for a copy that takes the rest of the file past this reader.
  std::FILE* unbuffered_stream() const { return pos_ == end_ ? file_ : nullptr; }

  bool failed() const { return read_errno_ != 0; }
  // Returns the failed read described with the path and the system's reason.
  std::string failure() const;

  // Hands every block read from now on to `consumer`, whole and in order,
  // before any of it is taken; a consumer without `take` stops it.
  void hand_blocks_to(BlockConsumer consumer) { consumer_ = consumer; }

 private:
  std::FILE* file_ = nullptr;
  BlockConsumer consumer_;
  std::string path_;
  int read_errno_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  char buffer_[kBufferSize];
};

// The numbers 1, 2, 3 and on in decimal, each formed from the one before by
// adding one to its last digits: cheaper than formatting it anew, for the
// page numbers that are written several times each, in order.
class DecimalCounter {
 public:
  DecimalCounter() = default;
  DecimalCounter(const DecimalCounter&) = delete;
  DecimalCounter& operator=(const DecimalCounter&) = delete;

  // Moves on to the next number and returns its digits, valid until the next
  // call.
  std::string_view next() {
    char* digit = std::end(digits_) - 1;
    while (digit >= start_ && *digit == '9') *digit-- = '0';
    if (digit < start_) {
      *--start_ = '1';
    } else {
      ++*digit;
    }
    return std::string_view(start_, static_cast<std::size_t>(std::end(digits_) - start_));
  }

 private:
  char digits_[20] = {};  // the number's digits end at the array's end
  char* start_ = std::end(digits_);  // none before the first call
};

// The most bytes a number takes in decimal: "-9223372036854775808".
inline constexpr std::size_t kMaxDigits = 20;

// Copies `bytes` to `at` and returns the end of the copy.
inline char* put(char* at, std::string_view bytes) {
  std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

// Writes `value` in decimal to `at`, which has room for kMaxDigits bytes,
// and returns the end of its digits.
inline char* put_number(char* at, long long value) {
  return std::to_chars(at, at + kMaxDigits, value).ptr;
}

// Writes a text file through a fixed buffer. The first failure (of a write or
// of the close) is kept and reported by close().
class TextWriter {
 public:
  // The most bytes gathered before they are written to the stream.
  static constexpr std::size_t kBufferSize = 64 * 1024;

  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  // Closes the file without reporting; see close() for the checked way.
  ~TextWriter();

  // Creates `path`, which must not exist yet (see platform::open_file).
  // Returns false with the reason in `error`.
  bool open(const char* path, std::string* error);
  // Appends what is written to `text` instead of a file, until close(): for
  // a piece written many times, formed once.
  void open_in_memory(std::string* text);
  // Flushes and closes the file. Returns false, with the path and the
  // system's reason in `error`, when any write or the close failed.
  bool close(std::string* error);
  bool is_open() const { return file_ != nullptr || memory_ != nullptr; }

  // Writes `text` with each "\n" as CR LF.
  void write(std::string_view text);
  // Writes `bytes` as they are: for text whose line ends are CR LF already.
  void write_bytes(std::string_view bytes) {
    if (bytes.size() > sizeof buffer_ - used_) {
      put_run(bytes.data(), bytes.size());
      return;
    }
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // Writes `value` in decimal, straight into the buffer.
  void write_number(long long value) { commit(put_number(reserve(kMaxDigits), value)); }
  // Returns where the next bytes go, with room for at least `count` of them
  // (at most kBufferSize), writing the buffer out first when it has less.
  // The caller puts its bytes there (put, put_number) and hands their end to
  // commit(): a line of many short pieces looks at the room once.
  char* reserve(std::size_t count) {
    if (sizeof buffer_ - used_ < count) flush_buffer();
    return buffer_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }
  void write_blanks(std::size_t count);
  // Writes the rest of the binary stream `from` as it is, copied by the
  // system (platform::copy_to_end). Returns false when the system did not
  // copy all of it, or when `from` is nullptr or a write failed before: the
  // caller then copies the rest itself.
  bool copy_by_system(std::FILE* from);

 private:
  // Appends `count` bytes as they are, flushing the buffer whenever it is full.
  void put_run(const char* bytes, std::size_t count);
  // Writes the whole buffer with one write of the unbuffered stream, or
  // appends it to the text in memory.
  void flush_buffer();

  std::FILE* file_ = nullptr;
  std::string* memory_ = nullptr;
  std::string path_;
  int write_errno_ = 0;
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
};

enum class CopyResult { kCopied, kNotOpened, kReadFailed };

// Where the file that copy_text_file copies comes from. A file a TextWriter
// wrote has a CR before each of its LFs, so its bytes as they are are already
// its copy as text: the system may copy them without this process.
enum class Origin { kAnyText, kTextWriter };

// Copies the text file at `path` onto `to`, each CR LF and every other byte
// as it is but a LF that no CR precedes, which becomes CR LF like any "\n"
// written. A file of kTextWriter is copied by the system where it can, the
// rest through the reader's buffer. Returns kNotOpened or kReadFailed, with
// the reason in `error`, when it could not be read.
CopyResult copy_text_file(const char* path, Origin origin, TextWriter& to, std::string* error);

}  // namespace text_file

#endif  // RIRURIDE_STREAM_TEXT_FILE_H_
