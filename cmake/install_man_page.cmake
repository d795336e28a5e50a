# Run by `cmake --install` (install(CODE) in install_and_package.cmake), when
# the prefix is known: writes the manual page with the examples' folder under
# that prefix (the page names the Debian package's, /usr/share/doc/riruride/
# examples) and installs it. Needs RIRURIDE_SOURCE_DIR, RIRURIDE_BINARY_DIR,
# RIRURIDE_DOCDIR and RIRURIDE_MANDIR (relative to the prefix, or absolute).
foreach(dir DOCDIR MANDIR)
  if(IS_ABSOLUTE "${RIRURIDE_${dir}}")
    set(full_${dir} "${RIRURIDE_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${RIRURIDE_${dir}}")
  endif()
endforeach()
file(READ "${RIRURIDE_SOURCE_DIR}/docs/riruride.1" page)
string(REPLACE "/usr/share/doc/riruride/examples" "${full_DOCDIR}/examples" page "${page}")
file(WRITE "${RIRURIDE_BINARY_DIR}/man/riruride.1" "${page}")
file(INSTALL "${RIRURIDE_BINARY_DIR}/man/riruride.1" DESTINATION "${full_MANDIR}/man1")
