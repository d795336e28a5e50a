// Windows. riruride runs without a window and without a console: the usage
// message is a message box, the viewer document is handed to explorer.exe in
// the SystemRoot folder, and every file is opened so that other programs may
// read and write it meanwhile.

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_windows.h"

namespace platform {
namespace {

constexpr UINT kShiftJisCodePage = 932;
constexpr std::string_view kExplorer = "\\explorer.exe ";

const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The errno value closest to a Windows error code, for the messages.
int errno_from(DWORD code) {
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

// Creates `path` exclusively, sharing it as the other files are shared, and
// letting it be moved or deleted while open.
std::FILE* create_new_file(const char* path) {
  HANDLE handle = CreateFileA(path, GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errno_from(GetLastError());
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd == -1) {
    CloseHandle(handle);
    DeleteFileA(path);
    errno = EMFILE;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    int reason = errno;
    _close(fd);
    DeleteFileA(path);
    errno = reason;
  }
  return file;
}

// Returns false when `path` cannot be opened to be told apart from others.
bool file_identity(const char* path, BY_HANDLE_FILE_INFORMATION* identity) {
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(handle, identity) != 0;
  CloseHandle(handle);
  return known;
}

bool is_directory(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Writes `text` to the standard error handle that the parent handed down.
// Returns false when there is none, as when Explorer started riruride.
bool write_to_stderr(std::string_view text) {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) !=
             0 &&
         written == text.size();
}

// Returns `wide` in `code_page`, or an empty string when a character has no
// place in it or the system cannot convert.
std::string utf16_to_code_page(UINT code_page, const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int wide_size = static_cast<int>(wide.size());
  BOOL lost = FALSE;
  BOOL* lost_flag = code_page == CP_UTF8 ? nullptr : &lost;
  int size = WideCharToMultiByte(code_page, 0, wide.data(), wide_size, nullptr, 0, nullptr,
                                 lost_flag);
  if (size <= 0 || lost) return std::string();
  std::string text(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(code_page, 0, wide.data(), wide_size, text.data(), size, nullptr,
                          lost_flag) != size || lost) {
    return std::string();
  }
  return text;
}

}  // namespace

namespace windows {

std::wstring code_page_to_utf16(UINT code_page, DWORD flags, std::string_view text) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int wide_size = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (wide_size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  if (MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), wide_size) !=
      wide_size) {
    return std::wstring();
  }
  return wide;
}

std::wstring shift_jis_to_utf16(std::string_view text) {
  return code_page_to_utf16(kShiftJisCodePage, MB_ERR_INVALID_CHARS, text);
}

bool is_ansi_lead_byte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

}  // namespace windows

// Windows refuses to open a directory as a file; the reason is made the same
// as on the other systems.
std::FILE* open_file(const char* path, OpenMode mode) {
  if (mode == OpenMode::kCreateNew) return create_new_file(path);
  std::FILE* file = _fsopen(path, "rb", _SH_DENYNO);
  if (file == nullptr && is_directory(path)) errno = EISDIR;
  return file;
}

// A folder cannot be opened as a file; a device (CON, NUL, COM1, a pipe) can,
// and is told apart by its type.
FileOpening open_regular_file(const char* path, std::FILE** file, std::uint64_t* size) {
  if (is_directory(path)) return FileOpening::kNotRegular;
  HANDLE handle = CreateFileA(path, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errno_from(GetLastError());
    return FileOpening::kFailed;
  }
  LARGE_INTEGER length;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
    CloseHandle(handle);
    return FileOpening::kNotRegular;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd == -1) {
    CloseHandle(handle);
    errno = EMFILE;
    return FileOpening::kFailed;
  }
  std::FILE* stream = _fdopen(fd, "rb");
  if (stream == nullptr) {
    int reason = errno;
    _close(fd);
    errno = reason;
    return FileOpening::kFailed;
  }
  *file = stream;
  *size = static_cast<std::uint64_t>(length.QuadPart);
  return FileOpening::kOpened;
}

bool remove_file(const char* path) { return std::remove(path) == 0; }

// A file held open by a program that shares nothing has no attributes to
// read, but exists all the same.
bool entry_exists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ||
         GetLastError() == ERROR_SHARING_VIOLATION;
}

EntryKind entry_kind(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return GetLastError() == ERROR_SHARING_VIOLATION ? EntryKind::kFile : EntryKind::kNone;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kFolder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::kOther;
  return EntryKind::kFile;
}

bool names_regular_file(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool same_file(const char* first, const char* second) {
  BY_HANDLE_FILE_INFORMATION one;
  BY_HANDLE_FILE_INFORMATION other;
  return file_identity(first, &one) && file_identity(second, &other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

bool replace_file(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0) return true;
  errno = errno_from(GetLastError());
  return false;
}

// Windows has no copy inside the system between open streams: the caller
// copies by reading and writing.
bool copy_to_end(std::FILE*, std::FILE*) { return false; }

// A program without a console gets no Ctrl+C; ending it from outside
// (TerminateProcess) runs nothing of it.
void remove_created_files_on_interrupt() {}

bool current_directory(std::string* folder, std::string* error) {
  char buffer[MAX_PATH];
  DWORD size = GetCurrentDirectoryA(sizeof buffer, buffer);
  if (size == 0 || size >= sizeof buffer) {
    *error = "cannot find the current directory";
    return false;
  }
  folder->assign(buffer, size);
  return true;
}

char path_separator() { return '\\'; }

// An empty TEMP names no folder either; it would put the document at the
// root of the current drive.
const char* document_folder(std::string* error) {
  if (const char* temp = non_empty_env("TEMP")) return temp;
  if (const char* tmp = non_empty_env("TMP")) return tmp;
  *error = "neither TEMP nor TMP names a folder for the viewer document";
  return nullptr;
}

// Explorer opens the document from wherever it is, so the source path stays
// as the command argument gave it.
bool resolve_source_path(std::string&, std::string*) { return true; }

// Should the system fail to convert, the bytes are given as they are.
std::string path_to_utf8(std::string_view path) {
  std::string utf8 = utf16_to_code_page(CP_UTF8, windows::code_page_to_utf16(CP_ACP, 0, path));
  return utf8.empty() ? std::string(path) : utf8;
}

std::string path_from_utf8(std::string_view utf8) {
  return utf16_to_code_page(CP_ACP,
                            windows::code_page_to_utf16(CP_UTF8, MB_ERR_INVALID_CHARS, utf8));
}

std::string shift_jis_to_utf8(std::string_view text) {
  std::string utf8 = utf16_to_code_page(CP_UTF8, windows::shift_jis_to_utf16(text));
  return utf8.empty() ? std::string(text) : utf8;
}

const char* default_viewer() { return "classic"; }

// The texts are shown through the wide call, converted from code page 932, so
// that they read right whatever the system's ANSI code page is. Should the
// conversion be missing, the bytes are shown as they are.
void show_usage(std::string_view caption, std::string_view drop_text, std::string_view) {
  std::wstring wide_caption = windows::shift_jis_to_utf16(caption);
  std::wstring wide_text = windows::shift_jis_to_utf16(drop_text);
  if (wide_caption.empty() || wide_text.empty()) {
    MessageBoxA(nullptr, std::string(drop_text).c_str(), std::string(caption).c_str(), MB_OK);
    return;
  }
  MessageBoxW(nullptr, wide_text.c_str(), wide_caption.c_str(), MB_OK);
}

// riruride has no console. A parent that redirects standard error (a script,
// the tests) reads the message there and nothing blocks; when there is no
// such handle, as after a drag and drop, the user sees a message box instead.
// The message holds paths in the ANSI code page, so the ANSI call shows them.
void report(std::string_view message) {
  std::string shown = escape_control_characters(message);
  if (write_to_stderr("riruride: " + shown + "\r\n")) return;
  MessageBoxA(nullptr, shown.c_str(), "riruride", MB_OK | MB_ICONERROR);
}

// After a drop no one waits for a notice: it is not worth a box.
void note(std::string_view message) {
  write_to_stderr("riruride: " + escape_control_characters(message) + "\r\n");
}

// The command is "SystemRoot\explorer.exe document", the document path
// without quotes, as Explorer takes the rest of its command line as one path.
bool form_launch_command(const char* document_path, char* command, std::size_t capacity,
                         std::string* error) {
  const char* system_root = non_empty_env("SystemRoot");
  if (system_root == nullptr) {
    *error = "SystemRoot is not set, so explorer.exe cannot be found";
    return false;
  }
  std::size_t root_size = std::strlen(system_root);
  std::size_t path_size = std::strlen(document_path);
  if (root_size + kExplorer.size() + path_size >= capacity) {
    *error = "the command that opens the viewer would be longer than " +
             std::to_string(capacity - 1) + " bytes";
    return false;
  }
  std::memcpy(command, system_root, root_size);
  std::memcpy(command + root_size, kExplorer.data(), kExplorer.size());
  std::memcpy(command + root_size + kExplorer.size(), document_path, path_size + 1);
  return true;
}

// WinExec's result is not examined: Explorer tells the user about a document
// it cannot open, and riruride would have nothing to add.
bool start_launch_command(const char* command, const char*, std::string*) {
  WinExec(command, SW_SHOW);
  return true;
}

}  // namespace platform
