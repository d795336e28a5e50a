# Run by CPack after it has installed the project into its staging folder,
# for the Debian package only: turns the files Debian names differently into
# the form it wants them in, and strips what the binaries need not carry.
# - CHANGELOG.md becomes changelog.gz, a Debian changelog (one entry per
#   release, its date from the release's heading "## VERSION (YYYY-MM-DD)");
# - LICENSE becomes copyright, in Debian's machine-readable format;
# - the .comment and .note sections leave the programs in bin/.
# Stops the package with a message when CHANGELOG.md has no entry for the
# package's version.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

file(GLOB docdir LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/${CPACK_PACKAGE_NAME}")
if(NOT IS_DIRECTORY "${docdir}")
  message(FATAL_ERROR "no documentation folder in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()

# Returns in `out` the lines of the file at `path` as a list; brackets,
# which would keep a list from splitting, stand as \x01 and \x02.
function(read_lines path out)
  file(READ "${path}" text)
  string(ASCII 1 open)
  string(ASCII 2 close)
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Returns `text` with the brackets that read_lines replaced.
function(restore_brackets text out)
  string(ASCII 1 open)
  string(ASCII 2 close)
  string(REPLACE "${open}" "[" text "${text}")
  string(REPLACE "${close}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Returns in `out` the Debian changelog entries of CHANGELOG.md's lines: each
# "## VERSION (YYYY-MM-DD)" starts an entry; below it "- " starts an item, an
# indented line continues one and any other line is an item of its own.
function(debian_changelog lines out)
  set(entries "")
  set(entry "")
  set(trailer "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
      string(APPEND entries "${entry}${trailer}")
      set(version "${CMAKE_MATCH_1}")
      execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} 12:00"
                      OUTPUT_VARIABLE day OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "CHANGELOG.md: no date in the heading of ${version}")
      endif()
      set(entry "${CPACK_PACKAGE_NAME} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${day}\n\n")
    elseif(entry STREQUAL "" OR line STREQUAL "")
      continue()
    elseif(line MATCHES "^- (.*)$")
      string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  (.*)$")
      string(APPEND entry "    ${CMAKE_MATCH_1}\n")
    else()
      string(APPEND entry "  * ${line}\n")
    endif()
  endforeach()
  string(APPEND entries "${entry}${trailer}")
  restore_brackets("${entries}" entries)
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

read_lines("${docdir}/CHANGELOG.md" changelog)
debian_changelog("${changelog}" entries)
if(NOT entries MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\)")
  message(FATAL_ERROR "CHANGELOG.md: its newest entry is not \"## ${CPACK_PACKAGE_VERSION} (YYYY-MM-DD)\"")
endif()
string(STRIP "${entries}" entries)
file(WRITE "${docdir}/changelog" "${entries}\n")
execute_process(COMMAND gzip -9n "${docdir}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip -9n ${docdir}/changelog failed: ${status}")
endif()
file(REMOVE "${docdir}/CHANGELOG.md")

# LICENSE: a copyright line, then the licence's text; Debian calls MIT Expat.
read_lines("${docdir}/LICENSE" licence)
set(holder "")
set(body "")
foreach(line IN LISTS licence)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holder "${CMAKE_MATCH_1}")
  elseif(NOT holder STREQUAL "")
    if(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" body "${body}")
string(REGEX REPLACE " \\.\n$" "" body "${body}")
restore_brackets("${body}" body)
file(WRITE "${docdir}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${holder}
License: Expat

License: Expat
${body}")
file(REMOVE "${docdir}/LICENSE")

file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_RIRURIDE_STRIP}" --remove-section=.comment
                          --remove-section=.note "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CPACK_RIRURIDE_STRIP} on ${program} failed: ${status}")
  endif()
endforeach()
