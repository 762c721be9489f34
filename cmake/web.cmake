# The web build: the static site that plays every program in the browser,
# written to site/ in the build folder.
#
# web/build/make-site writes the page (web/site/: what the browser loads, laid
# out as in the site), its libraries (from node_modules, installed by
# `scripts/setup web`) and catalogue.json with every program's sources and README.
# Both read what each program and library is made of from collection.json, the
# build's manifest (cmake/manifest.cmake).
# Then web/build/compiler/build.js compiles every program to site/programs/NAME.wasm
# with clang and lld in WebAssembly (@yowasp/clang, run in Node), the same
# compiler that the page fetches, into site/compiler/, when a learner runs a
# change. Both run at every build; the compiler keeps what it built in
# compiler-cache/ and compiles again only what changed.

set(WEB_SOURCE_DIR "${CMAKE_SOURCE_DIR}/web/build")
set(WEB_SITE_DIR "${CMAKE_BINARY_DIR}/site")

foreach(library @codemirror/view @yowasp/clang)
  if(NOT EXISTS "${CMAKE_SOURCE_DIR}/node_modules/${library}")
    message(FATAL_ERROR "The page's libraries are missing: run scripts/setup web")
  endif()
endforeach()
find_program(NODE node REQUIRED)

add_custom_target(web_site ALL
  COMMAND python3 "${WEB_SOURCE_DIR}/make-site" "${WEB_SITE_DIR}" "${CMAKE_BINARY_DIR}/collection.json"
  COMMAND "${NODE}" "${WEB_SOURCE_DIR}/compiler/build.js" "${WEB_SITE_DIR}"
    "${CMAKE_BINARY_DIR}/compiler-cache" "${CMAKE_BINARY_DIR}/collection.json"
    ${COLLECTION_WARNING_FLAGS}
  # Last, once the site is whole: the service worker that keeps it offline,
  # with the list of its files and their hashes.
  COMMAND python3 "${WEB_SOURCE_DIR}/make-site" --offline "${WEB_SITE_DIR}"
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  COMMENT "Writing the site to ${WEB_SITE_DIR}"
  VERBATIM)
