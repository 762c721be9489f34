# The one helper that adds a program of the collection.
#
#   collection_program(minefield
#     SOURCES main.cpp
#     LIBS    console
#     TESTS   minefield_test.cpp)
#
# WINDOW marks a window program: on Windows it is built for the desktop, with
# WinMain as its entry and no console window of its own.
#
# builds the program from the files of the calling folder, links the warning
# settings, installs it into the programs' folder, and, when tests are built:
#   - builds the GoogleTest file(s) named by TESTS into <name>_test, which knows
#     the built program as PROGRAM_PATH and its folder as PROGRAM_DIR;
#   - replays every *.session transcript of the folder against the program, and
#     the ```session blocks of the folder's README.md.
# Every test is labelled with the program's group (the parent folder's name).

include(GNUInstallDirs)

# Where an installed copy keeps its parts. On Linux the 46 programs stand in a folder of
# their own, as their short names would clash with other commands; the launcher is the
# one command on the path. The Windows zip holds the launcher at its top.
if(WIN32)
  set(COLLECTION_INSTALL_LAUNCHER .)
  set(COLLECTION_INSTALL_PROGRAMS programs)
  set(COLLECTION_INSTALL_SOURCES source)
  set(COLLECTION_INSTALL_README .)
else()
  set(COLLECTION_INSTALL_LAUNCHER ${CMAKE_INSTALL_BINDIR})
  set(COLLECTION_INSTALL_PROGRAMS lib/teaching-collection)
  set(COLLECTION_INSTALL_SOURCES ${CMAKE_INSTALL_DATAROOTDIR}/doc/teaching-collection)
  set(COLLECTION_INSTALL_README ${COLLECTION_INSTALL_SOURCES})
endif()

# Warnings and language options, shared by every target of the collection.
# (The web build's compiler, web/compiler/, is given the same warnings.)
set(COLLECTION_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
add_library(collection_options INTERFACE)
target_compile_options(collection_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:${COLLECTION_WARNING_FLAGS}>
  $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${COLLECTION_WARNINGS_AS_ERRORS}>>:-Werror>)

# The sanitizer build stops at the first report, so a test fails on any finding.
if(COLLECTION_SANITIZE)
  target_compile_options(collection_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(collection_options INTERFACE -fsanitize=address,undefined)
endif()

set(COLLECTION_TEST_TIMEOUT 60 CACHE STRING "Seconds a single test may take")

function(collection_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOW" "" "SOURCES;LIBS;TESTS;TEST_LIBS")
  add_executable(${name} ${arg_SOURCES})
  if(arg_WINDOW)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_libraries(${name} PRIVATE collection_options ${arg_LIBS})
  install(TARGETS ${name} RUNTIME DESTINATION ${COLLECTION_INSTALL_PROGRAMS})

  if(NOT COLLECTION_TESTS)
    return()
  endif()
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR PARENT_PATH group_dir)
  cmake_path(GET group_dir FILENAME group)

  if(arg_TESTS)
    add_executable(${name}_test ${arg_TESTS})
    target_link_libraries(${name}_test PRIVATE
      collection_options harness GTest::gtest_main ${arg_TEST_LIBS})
    target_compile_definitions(${name}_test PRIVATE
      PROGRAM_PATH="$<TARGET_FILE:${name}>"
      PROGRAM_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    add_dependencies(${name}_test ${name})
    gtest_discover_tests(${name}_test
      TEST_PREFIX "${group}/${name}/"
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${group} TIMEOUT ${COLLECTION_TEST_TIMEOUT})
  endif()

  file(GLOB sessions CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.session")
  set(readme "${CMAKE_CURRENT_SOURCE_DIR}/README.md")
  if(EXISTS "${readme}")
    file(STRINGS "${readme}" readme_sessions REGEX "^```session$")
    if(readme_sessions)
      list(APPEND sessions "${readme}")
    endif()
  endif()
  foreach(session IN LISTS sessions)
    cmake_path(GET session STEM session_name)
    if(session STREQUAL readme)
      set(session_name readme)
    endif()
    add_test(NAME "${group}/${name}/session/${session_name}"
      COMMAND replay $<TARGET_FILE:${name}> ${session})
    set_tests_properties("${group}/${name}/session/${session_name}" PROPERTIES
      LABELS ${group} TIMEOUT ${COLLECTION_TEST_TIMEOUT})
  endforeach()
endfunction()
