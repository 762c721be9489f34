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
#   - replays every transcript of the folder against the program: its *.session
#     files and the ```session blocks of its README.md, as `replay --list` finds them;
#   - proves the tasks of its tasks.tsv, when it has one (cmake/tasks.cmake).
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
# (The web build's compiler, web/build/compiler/, is given the same warnings.)
set(COLLECTION_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
add_library(collection_options INTERFACE)
target_compile_options(collection_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:${COLLECTION_WARNING_FLAGS}>
  $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${COLLECTION_WARNINGS_AS_ERRORS}>>:-Werror>
  # A failed assertion names its file as the collection does
  # (fundamentals/assert_demo/main.cpp), not by the folder it was built in.
  $<$<CXX_COMPILER_ID:GNU,Clang>:-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=>)

# The sanitizer build stops at the first report, so a test fails on any finding.
if(COLLECTION_SANITIZE)
  target_compile_options(collection_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(collection_options INTERFACE -fsanitize=address,undefined)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/traces.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tasks.cmake)

set(COLLECTION_TEST_TIMEOUT 60 CACHE STRING "Seconds a single test may take")

function(collection_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOW" "" "SOURCES;LIBS;TESTS;TEST_LIBS")
  add_executable(${name} ${arg_SOURCES})
  if(arg_WINDOW)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_libraries(${name} PRIVATE collection_options ${arg_LIBS})
  install(TARGETS ${name} RUNTIME DESTINATION ${COLLECTION_INSTALL_PROGRAMS})
  if(COLLECTION_TRACES AND NOT arg_WINDOW)
    collection_trace(${name})
  endif()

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

  # Each file of the folder's transcripts is a test, as the transcript player
  # finds them (replay --list), looked up again at every build.
  set(sessions "${CMAKE_CURRENT_BINARY_DIR}/${name}_sessions.cmake")
  add_custom_target(${name}_sessions ALL
    COMMAND ${CMAKE_COMMAND} -D REPLAY=$<TARGET_FILE:replay> -D PROGRAM=$<TARGET_FILE:${name}>
      -D FOLDER=${CMAKE_CURRENT_SOURCE_DIR} -D NAME=${group}/${name} -D LABEL=${group}
      -D TIMEOUT=${COLLECTION_TEST_TIMEOUT} -D TOP=${PROJECT_SOURCE_DIR} -D OUTPUT=${sessions}
      -P ${PROJECT_SOURCE_DIR}/testing/harness/session_tests.cmake
    COMMENT "The transcripts of ${name}"
    VERBATIM)
  add_dependencies(${name}_sessions replay)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}_sessions_include.cmake"
    "if(EXISTS \"${sessions}\")\n  include(\"${sessions}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    "${CMAKE_CURRENT_BINARY_DIR}/${name}_sessions_include.cmake")

  # The tasks a learner can do, each proven by a reference change (testing/harness/TASKS.md).
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tasks.tsv)
    collection_tasks(${name} ${group} "${arg_SOURCES}" "${arg_LIBS}")
  endif()
endfunction()
