# Run by `cmake --install` (install(CODE) in install_and_package.cmake), when
# the prefix is known: writes the manual page with the examples' folder under
# that prefix and installs it. Needs RIRURIDE_SOURCE_DIR, RIRURIDE_BINARY_DIR,
# RIRURIDE_DOCDIR and RIRURIDE_MANDIR (relative to the prefix, or absolute).
foreach(dir DOCDIR MANDIR)
  if(IS_ABSOLUTE "${RIRURIDE_${dir}}")
    set(full_${dir} "${RIRURIDE_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${RIRURIDE_${dir}}")
  endif()
endforeach()
set(RIRURIDE_EXAMPLES_DIR "${full_DOCDIR}/examples")
configure_file("${RIRURIDE_SOURCE_DIR}/docs/riruride.1.in"
               "${RIRURIDE_BINARY_DIR}/man/riruride.1" @ONLY)
file(INSTALL "${RIRURIDE_BINARY_DIR}/man/riruride.1" DESTINATION "${full_MANDIR}/man1")
