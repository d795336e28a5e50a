# Writes the bytes of a script file as a C++ header, so that the program
# carries the script exactly as it is in the repository.
#   cmake -DINPUT=script.js -DOUTPUT=header.h -DNAME=kScript -DNAMESPACE=ns -P embed_script.cmake
# The script goes into a <script> element of a Shift-JIS HTML document: it
# must be ASCII and must not hold what would end or confuse that element.
# CR bytes are dropped, so that a checkout with CR LF line ends gives the
# same program.

file(READ "${INPUT}" text)
string(TOLOWER "${text}" lowered)
foreach(forbidden "</script" "<!--" "<script")
  string(FIND "${lowered}" "${forbidden}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds \"${forbidden}\", which would break the element that carries it")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPLACE "0x0d," "" bytes "${bytes}")
string(REGEX MATCH "0x[89a-f][0-9a-f]," wide "${bytes}")
if(wide)
  message(FATAL_ERROR "${INPUT} holds a byte that is not ASCII (${wide})")
endif()
string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} by cmake/embed_script.cmake; do not edit.
#include <string_view>

namespace ${NAMESPACE} {

inline constexpr char ${NAME}Bytes[] = {
  ${bytes}
};
inline constexpr std::string_view ${NAME}(${NAME}Bytes, sizeof ${NAME}Bytes);

}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
