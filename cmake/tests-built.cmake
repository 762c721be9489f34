# tests-built: a test that fails, saying how to build them, where the tests are not built.
#   cmake -DTESTS=FILE -DBUILD=FOLDER -P tests-built.cmake   FILE is one built test program
#   cmake -P tests-built.cmake                               a build folder without tests
if(NOT DEFINED TESTS)
  message(FATAL_ERROR "This build folder has no tests (it is the one for playing). Build "
    "them with `cmake --preset ci && cmake --build --preset ci`, then run `ctest --preset ci`.")
elseif(NOT EXISTS "${TESTS}")
  message(FATAL_ERROR "The tests are not built yet: run `cmake --build ${BUILD}` "
    "(or ./run-tests), then ctest again.")
endif()
