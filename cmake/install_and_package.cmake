# What `cmake --install` puts where, and the packages `cpack` makes from it:
# a Debian package on Linux, a ZIP of riruride.exe and its README for Windows.

if(WIN32)
  # Unpacked anywhere, the ZIP holds the program beside its README and the
  # examples to drop onto it.
  install(TARGETS riruride RUNTIME DESTINATION .)
  set(RIRURIDE_DOC_DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  include(GNUInstallDirs)
  install(TARGETS riruride RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The manual page names the examples' folder under the prefix of the install.
  install(CODE "
    set(RIRURIDE_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
    set(RIRURIDE_BINARY_DIR \"${PROJECT_BINARY_DIR}\")
    set(RIRURIDE_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
    set(RIRURIDE_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/install_man_page.cmake\")")
  set(RIRURIDE_DOC_DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
  # Debian keeps manual pages compressed, wants its own changelog and
  # copyright files, and binaries without the sections it strips.
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_man_pages.cmake
                              ${CMAKE_CURRENT_LIST_DIR}/debian_package_files.cmake)
  set(CPACK_RIRURIDE_STRIP "${CMAKE_STRIP}")
endif()

# The README with the pages and pictures it links, so that its links hold
# where it is installed, the examples, the licence and the changelog.
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${RIRURIDE_DOC_DESTINATION})
install(DIRECTORY docs/ DESTINATION ${RIRURIDE_DOC_DESTINATION}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(DIRECTORY examples DESTINATION ${RIRURIDE_DOC_DESTINATION})

set(CPACK_PACKAGE_NAME riruride)
set(CPACK_PACKAGE_VENDOR "riruride developers")
set(CPACK_PACKAGE_CONTACT "riruride developers <maintainers@users.noreply.c-seed-c0891285.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "show every page of a multi-page SVG drawing in one HTML viewer")
set(CPACK_STRIP_FILES ON)

# The Debian package. CPack puts the summary on the Description line and
# indents the long description below it.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"riruride reads one SVG file made with ZUV Aduv, in which several pages share
one file, and writes an HTML viewer that shows every page one after the
other, with a row of page links or, when the pages carry titles, a nested
table of contents. It then opens the viewer with $BROWSER or xdg-open.

It reads the drawing once, line by line, in constant memory, whatever its
size.")

include(CPack)
