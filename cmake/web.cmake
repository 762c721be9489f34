# The web build: every program compiled to WebAssembly with Emscripten, and the
# static site that plays them, written to site/ in the build folder.
#
# Each program becomes site/programs/NAME.js and NAME.wasm, built to run in the
# page's Web Worker (web/runner.js): standard input is answered by the page
# while the program sleeps through Asyncify, so the site needs no special
# headers from its host. The window programs draw on canvases of the page
# (platform/canvas/). The page itself (web/) and its libraries (from
# node_modules, installed by `scripts/setup web`) are copied beside them.

set(WEB_SOURCE_DIR "${CMAKE_SOURCE_DIR}/web")
set(WEB_SITE_DIR "${CMAKE_BINARY_DIR}/site")

# Every call of emcc runs Node, which finds Debian's acorn through NODE_PATH;
# the check of its own set-up that emcc makes at every call is left out, as
# configuring has made it once.
set(web_tool_environment env NODE_PATH=/usr/share/nodejs EMCC_SKIP_SANITY_CHECK=1)
set(CMAKE_CXX_COMPILER_LAUNCHER ${web_tool_environment})
set(CMAKE_CXX_LINKER_LAUNCHER ${web_tool_environment})

# Compiled for size, linked at -O2: at -Os or -Oz the link also runs the
# JavaScript and import-name minifiers, four more passes over the glue that
# take as long as the rest of the link and save a kilobyte or two.
set(CMAKE_CXX_FLAGS_MINSIZEREL "-DNDEBUG")
add_compile_options(-Os)

# The same random values as the C library of the Linux build, for the same seed.
add_library(glibc_random OBJECT "${WEB_SOURCE_DIR}/glibc_random.cpp")
target_link_libraries(glibc_random PRIVATE collection_options)

# Nearly every program includes <iostream>, and reading it is half the time of
# compiling a program. So it is read once, into a precompiled header that every
# program compiled with the same options uses (those with exceptions make their
# own way). The programs still include it themselves, as the native build needs.
add_library(web_standard_headers OBJECT "${WEB_SOURCE_DIR}/standard_headers.cpp")
target_link_libraries(web_standard_headers PRIVATE collection_options)
target_precompile_headers(web_standard_headers PRIVATE <iostream> <string>)

# A thrown exception is caught only where exceptions are compiled in. Under
# Asyncify they double a program's size and its link time (every function
# with a handler may wait for input), so only the programs that catch their
# own (the catalogue's trait "exceptions") get them; in the others a throw ends the
# program, as an uncaught one does.

target_link_options(collection_options INTERFACE
  -sEXIT_RUNTIME=1
  -sINVOKE_RUN=0
  -sENVIRONMENT=worker
  -sEXPORTED_FUNCTIONS=_main
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=end_program
  -sEXPORTED_RUNTIME_METHODS=ccall
  "SHELL:--js-library ${WEB_SOURCE_DIR}/console_library.js"
  -O2)

# Called by collection_program for every program, with the libraries it links.
# A program waits (for an answer, a tick or a button) only through the console
# reader or the window services; one that links neither never waits and is
# built without Asyncify, which would double its size and its link time.
function(collection_web_program name)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${WEB_SITE_DIR}/programs"
    LINK_DEPENDS "${WEB_SOURCE_DIR}/console_library.js")
  target_link_libraries(${name} PRIVATE glibc_random)
  if("console" IN_LIST ARGN OR "window_platform" IN_LIST ARGN)
    target_link_options(${name} PRIVATE -sASYNCIFY
      -sASYNCIFY_IMPORTS=wasi_snapshot_preview1.fd_read,env.canvas_wait,env.canvas_message_box)
  endif()
  if("exceptions" IN_LIST COLLECTION_TRAITS_${name})
    target_compile_options(${name} PRIVATE -fexceptions)
    target_link_options(${name} PRIVATE -fexceptions)
  else()
    target_precompile_headers(${name} REUSE_FROM web_standard_headers)
  endif()
endfunction()

# The page: its own files, its libraries, and the catalogue with every
# program's source and README, made by web/make-site.
file(GLOB web_page_files CONFIGURE_DEPENDS "${WEB_SOURCE_DIR}/page/*")
if(NOT EXISTS "${CMAKE_SOURCE_DIR}/node_modules/@codemirror/view")
  message(FATAL_ERROR "The page's libraries are missing: run scripts/setup web")
endif()
add_custom_target(web_site ALL
  COMMAND python3 "${WEB_SOURCE_DIR}/make-site" "${WEB_SITE_DIR}"
  DEPENDS ${web_page_files} "${WEB_SOURCE_DIR}/make-site" "${WEB_SOURCE_DIR}/runner.js"
    "${CMAKE_SOURCE_DIR}/third-party.tsv" "${CMAKE_SOURCE_DIR}/scripts/notices.py"
  COMMENT "Writing the site to ${WEB_SITE_DIR}"
  VERBATIM)
