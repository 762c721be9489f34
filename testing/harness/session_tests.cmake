# session_tests: writes the CTest lines that replay each transcript of a program's
# folder against the program, for the files that the transcript player finds
# there (replay --list). Run at every build of the tests:
#   cmake -D REPLAY=... -D PROGRAM=... -D FOLDER=... -D NAME=group/name -D LABEL=group
#         -D TIMEOUT=seconds -D TOP=collection -D OUTPUT=file -P session_tests.cmake
# Each test runs in the collection's folder (TOP) and names its transcript from there, so
# that a failure's report names the file as the collection does
# (fundamentals/hello_world/README.md).
execute_process(COMMAND "${REPLAY}" --list "${FOLDER}"
  OUTPUT_VARIABLE files RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "replay --list ${FOLDER}: ${errors}")
endif()
string(REGEX REPLACE "\n$" "" files "${files}")
string(REPLACE "\n" ";" files "${files}")
set(tests "")
foreach(file IN LISTS files)
  cmake_path(GET file STEM session)
  if(session STREQUAL "README")
    set(session readme)
  endif()
  set(test "${NAME}/session/${session}")
  cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${TOP}" OUTPUT_VARIABLE named)
  string(APPEND tests
    "add_test([==[${test}]==] [==[${REPLAY}]==] [==[${PROGRAM}]==] [==[${named}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES LABELS [==[${LABEL}]==] TIMEOUT ${TIMEOUT}"
    " WORKING_DIRECTORY [==[${TOP}]==])\n")
endforeach()
file(WRITE "${OUTPUT}" "${tests}")
