# session_tests: writes the CTest lines that replay each transcript of a program's
# folder against the program, for the files that the transcript player finds
# there (replay --list). Run at every build of the tests:
#   cmake -D REPLAY=... -D PROGRAM=... -D FOLDER=... -D NAME=group/name -D LABEL=group
#         -D TIMEOUT=seconds -D OUTPUT=file -P session_tests.cmake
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
  string(APPEND tests
    "add_test([==[${test}]==] [==[${REPLAY}]==] [==[${PROGRAM}]==] [==[${file}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES LABELS [==[${LABEL}]==] TIMEOUT ${TIMEOUT})\n")
endforeach()
file(WRITE "${OUTPUT}" "${tests}")
