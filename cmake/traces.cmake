# The traces of the trace build (COLLECTION_TRACES): every console program is run
# under gdb on its README session, one step per line of its own code, and the trace
# is written to traces/NAME.json in the build folder and checked against the
# session (testing/traces/trace, testing/traces/TRACES.md). A trace is recorded again only when
# its program, its README or the recorder changed.

# Every build installs the traces beside the programs (traces/NAME.json), for the
# launcher's w: the ones the trace build has recorded, when it has.
set(COLLECTION_TRACES_TO_INSTALL ${CMAKE_SOURCE_DIR}/build/trace/traces CACHE PATH
  "The folder of recorded traces that the install and the packages take")
install(DIRECTORY ${COLLECTION_TRACES_TO_INSTALL}/ DESTINATION ${COLLECTION_INSTALL_PROGRAMS}/traces
  OPTIONAL FILES_MATCHING PATTERN "*.json")

if(NOT COLLECTION_TRACES)
  function(collection_trace name)
  endfunction()
  return()
endif()

find_program(COLLECTION_GDB gdb REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(COLLECTION_TRACE_DIR ${CMAKE_BINARY_DIR}/traces)

# Loaded into a traced program: std::cout unit-buffered, standard input a line per
# read, so that the recorder sees what each step wrote and took (trace_preload.cpp).
add_library(trace_preload SHARED ${CMAKE_CURRENT_LIST_DIR}/../testing/traces/trace_preload.cpp)

function(collection_trace name)
  set(readme ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
  set(trace ${COLLECTION_TRACE_DIR}/${name}.json)
  set(recorder ${CMAKE_SOURCE_DIR}/testing/traces/trace)
  add_custom_command(OUTPUT ${trace}
    COMMAND ${Python3_EXECUTABLE} ${recorder} --build ${CMAKE_BINARY_DIR} --check
            --output ${trace} ${name}
    DEPENDS ${name} replay trace_preload ${readme} ${recorder}
            ${CMAKE_SOURCE_DIR}/testing/traces/trace_recorder.py
    COMMENT "Recording the trace of ${name}"
    VERBATIM)
  add_custom_target(${name}_trace ALL DEPENDS ${trace})
endfunction()
