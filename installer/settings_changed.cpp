// settings_changed.exe: tells every running top-level window that the user's
// environment variables have changed (WM_SETTINGCHANGE with "Environment"),
// so that Explorer starts programs with the new value of RIRURIDE_VIEWER
// without a new logon. The MSI runs it after it writes or removes the value;
// Windows Installer does so by itself only for its Environment table, which
// wixl cannot build. A window that does not answer within 5 seconds is
// passed over. Exit code 0 when the message was sent, 1 when it could not
// be; the installer ignores it.

#include <windows.h>

namespace {

constexpr UINT kTimeoutMs = 5000;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  DWORD_PTR ignored = 0;
  LRESULT sent = SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                                     reinterpret_cast<LPARAM>(L"Environment"),
                                     SMTO_ABORTIFHUNG, kTimeoutMs, &ignored);
  return sent != 0 ? 0 : 1;
}
