# The packages of the collection, made by `cpack` in a build folder:
#   build/default   a Debian package, teaching-collection_VERSION_ARCH.deb
#   build/windows   a zip for Windows, teaching-collection-VERSION-windows.zip
# Both hold the launcher, the 46 programs with the catalogue beside them, every
# program's sources and README, and a README of the package's own.

install(FILES ${CMAKE_SOURCE_DIR}/catalogue.tsv DESTINATION ${COLLECTION_INSTALL_PROGRAMS})
# The sources as a learner reads them: the programs the catalogue lists and the code they
# share, common/, the pictures the READMEs show, and the stand-in's headers that the window
# programs include; the tests and their machinery stay behind, as they need the test harness.
# A program's tasks go with it (tasks.tsv and the checks in tasks/), never their reference
# changes (tasks/*.patch).
foreach(folder IN LISTS COLLECTION_PROGRAMS COLLECTION_SHARED_FOLDERS ITEMS common docs)
  install(DIRECTORY ${folder}/ DESTINATION ${COLLECTION_INSTALL_SOURCES}/${folder}
    FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h" PATTERN "*.md" PATTERN "*.png"
    PATTERN "*.session" PATTERN "statuses.tsv" PATTERN "tasks.tsv" PATTERN "*.given/*"
    PATTERN "*.files/*" PATTERN "*_test.cpp" EXCLUDE)
endforeach()
install(FILES platform/README.md platform/window_services.h
  DESTINATION ${COLLECTION_INSTALL_SOURCES}/platform)
install(FILES platform/stand_in/win32.h platform/stand_in/direct_draw.h
  DESTINATION ${COLLECTION_INSTALL_SOURCES}/platform/stand_in)

# The README of the installed copy speaks of what is installed, where it stands.
if(WIN32)
  set(PACKAGE_LAUNCHER "teaching-collection.exe")
  set(PACKAGE_CONSOLE "in that console (or in PowerShell there)")
  set(PACKAGE_WHERE "beside this README")
  set(PACKAGE_LAUNCHER_PATH "teaching-collection.exe")
  set(PACKAGE_PROGRAMS "programs\\")
  set(PACKAGE_SOURCES "source\\")
  set(PACKAGE_FILES "%USERPROFILE%\\teaching-collection-files")
  set(PACKAGE_FIRST "Extract the zip first: in File Explorer, right-click it, choose Extract All,
and open the folder it makes (the programs do not run from inside the zip).
Then open a console in that folder: click the folder's address bar, type `cmd`
and press Enter.

")
  set(PACKAGE_END_INPUT "Ctrl-Z, then Enter")
  set(PACKAGE_SET_FILES "set TEACHING_COLLECTION_FILES=D:\\my-files")
  set(PACKAGE_NEWLINES CRLF)
  set(PACKAGE_NOTICES "`NOTICES.txt`, beside this README")
else()
  set(PACKAGE_LAUNCHER "teaching-collection")
  set(PACKAGE_CONSOLE "from a terminal")
  set(PACKAGE_WHERE
    "under `/usr` for the Debian package, under the installation folder otherwise")
  set(PACKAGE_LAUNCHER_PATH "${COLLECTION_INSTALL_LAUNCHER}/teaching-collection")
  set(PACKAGE_PROGRAMS "${COLLECTION_INSTALL_PROGRAMS}/")
  set(PACKAGE_SOURCES "${COLLECTION_INSTALL_SOURCES}/")
  set(PACKAGE_FILES "~/teaching-collection-files")
  set(PACKAGE_FIRST "")
  set(PACKAGE_END_INPUT "Ctrl-D")
  set(PACKAGE_SET_FILES "TEACHING_COLLECTION_FILES=~/my-files teaching-collection")
  set(PACKAGE_NEWLINES UNIX)
  set(PACKAGE_NOTICES "`copyright`, beside this README (`man teaching-collection` tells the rest)")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/package-README.md.in
  ${CMAKE_BINARY_DIR}/package/README.md.in @ONLY)
# Windows' own editors look for CR LF, in the text filled in too.
file(READ ${CMAKE_BINARY_DIR}/package/README.md.in package_readme)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/README.md CONTENT "${package_readme}" @ONLY
  NEWLINE_STYLE ${PACKAGE_NEWLINES})
install(FILES ${CMAKE_BINARY_DIR}/package/README.md DESTINATION ${COLLECTION_INSTALL_README})

# The notices of other people's work that a package carries, and the collection's own
# licence, made from third-party.tsv by scripts/notices.py: the zip's NOTICES.txt, the
# Debian package's copyright file. The Debian package has its changelog and the
# launcher's manual page beside, gzipped as Debian wants them.
set(notices_inputs ${CMAKE_SOURCE_DIR}/third-party.tsv ${CMAKE_SOURCE_DIR}/LICENSE
  ${CMAKE_SOURCE_DIR}/scripts/notices.py)
if(WIN32)
  set(package_docs ${CMAKE_BINARY_DIR}/package/NOTICES.txt)
  add_custom_command(OUTPUT ${package_docs}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/notices.py text zip ${package_docs}
    DEPENDS ${notices_inputs} VERBATIM)
  install(FILES ${package_docs} DESTINATION ${COLLECTION_INSTALL_README})
else()
  set(package_docs ${CMAKE_BINARY_DIR}/package/copyright
    ${CMAKE_BINARY_DIR}/package/changelog.gz ${CMAKE_BINARY_DIR}/package/teaching-collection.1.gz)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/copyright
    COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/notices.py copyright
      ${CMAKE_BINARY_DIR}/package/copyright
    DEPENDS ${notices_inputs} VERBATIM)
  foreach(source cmake/debian/changelog launcher/teaching-collection.1)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/package/${name}
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/package/${name}
      DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  endforeach()
  install(FILES ${CMAKE_BINARY_DIR}/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
    DESTINATION ${COLLECTION_INSTALL_README})
  install(FILES ${CMAKE_BINARY_DIR}/package/teaching-collection.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
add_custom_target(package_docs ALL DEPENDS ${package_docs})

set(CPACK_PACKAGE_NAME teaching-collection)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "The teaching collection")
set(CPACK_PACKAGE_CONTACT "The teaching collection <teaching-collection@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "46 small C++ programs for beginners to read, play and change")
# Debian wants the lines of the long description within 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Console games and stories, file programs, demonstrations of the language's"
  "fundamentals and three window programs, each with its source and README."
  "The command teaching-collection lists them step by step and runs them.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME teaching-collection-${CPACK_PACKAGE_VERSION}-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  # dpkg-shlibdeps finds the libraries the window programs link (SDL2, GTK, X11)
  # and writes their packages into Depends.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
