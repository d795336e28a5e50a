#include <cstring>

#include "platform/platform.h"

namespace platform {

std::string describe_failure(std::string_view action, std::string_view path,
                             int errno_value) {
  std::string message(action);
  message += ' ';
  message += path;
  message += ": ";
  message += std::strerror(errno_value);
  return message;
}

}  // namespace platform
