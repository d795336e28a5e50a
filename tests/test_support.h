#ifndef RIRURIDE_TESTS_TEST_SUPPORT_H_
#define RIRURIDE_TESTS_TEST_SUPPORT_H_

// Small helpers for the unit tests: a scratch folder of their own and whole
// files as byte strings.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace test_support {

// A fresh folder below the system's temporary folder, removed with its
// contents when the object goes.
class ScratchDir {
 public:
  ScratchDir() : ScratchDir(std::filesystem::temp_directory_path()) {}
  // A fresh folder below `parent` instead.
  explicit ScratchDir(const std::filesystem::path& parent) {
    static int counter = 0;
    path_ = parent / ("riruride-test-" + std::to_string(++counter) + "-" +
                      std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Returns the path of `name` inside the folder.
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each byte of `text` as one UTF-16 code unit.
inline std::string utf16(std::string_view text, bool little_endian) {
  std::string units;
  for (char byte : text) {
    units += little_endian ? byte : '\0';
    units += little_endian ? '\0' : byte;
  }
  return units;
}

}  // namespace test_support

#endif  // RIRURIDE_TESTS_TEST_SUPPORT_H_
