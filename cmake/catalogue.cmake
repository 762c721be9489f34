# The catalogue read for the build: catalogue.tsv lists every program (its group, name,
# traits and sources in reading order) and groups.tsv the group folders.
#
#   collection_read_catalogue(TOP)
#
# sets, for the caller:
#   COLLECTION_PROGRAMS         every program as GROUP/NAME, in the catalogue's order
#   COLLECTION_SHARED_FOLDERS   the folders of shared code that programs read from
#                               (e.g. classes/bow, named as ../bow/bow.h)
# and the global property COLLECTION_READ_<NAME>: the program's sources in reading
# order, relative to its folder (the build's manifest gives them, cmake/manifest.cmake)
# and refuses, naming each, a folder under a group that the catalogue does not list, a
# row of the catalogue with no folder, and a source to read that is not there, so that
# the two cannot drift apart.
#
# Run alone, `cmake -DTOP=FOLDER -P cmake/catalogue.cmake` makes the same check on the
# tree at FOLDER.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(collection_read_catalogue top)
  file(STRINGS "${top}/groups.tsv" group_rows REGEX "^[^#]")
  set(groups)
  foreach(row IN LISTS group_rows)
    string(REGEX MATCH "^[^\t]+" group "${row}")
    list(APPEND groups ${group})
  endforeach()

  file(STRINGS "${top}/catalogue.tsv" rows REGEX "^[^#]")
  set(programs)
  set(shared)
  set(faults)
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^([^\t]+)\t([^\t]+)\t[^\t]*\t[^\t]*\t[^\t]*\t[^\t]+\t([^\t]+)$")
      list(APPEND faults "a catalogue row without its seven columns: ${row}")
      continue()
    endif()
    set(group ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    string(REPLACE " " ";" read "${CMAKE_MATCH_3}")
    if(NOT group IN_LIST groups)
      list(APPEND faults "catalogue row ${group}/${name}: groups.tsv has no group ${group}")
    elseif(NOT IS_DIRECTORY "${top}/${group}/${name}")
      list(APPEND faults "catalogue row ${group}/${name} has no folder ${group}/${name}/")
    endif()
    list(APPEND programs ${group}/${name})
    set_property(GLOBAL PROPERTY COLLECTION_READ_${name} "${read}")
    foreach(source IN LISTS read)
      if(IS_DIRECTORY "${top}/${group}/${name}" AND NOT EXISTS "${top}/${group}/${name}/${source}")
        list(APPEND faults "catalogue row ${group}/${name} reads ${source}, which is not there")
      endif()
      cmake_path(GET source PARENT_PATH folder)
      if(NOT folder STREQUAL "")
        cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${top}/${group}/${name}" NORMALIZE)
        cmake_path(RELATIVE_PATH folder BASE_DIRECTORY "${top}")
        string(REGEX REPLACE "/$" "" folder "${folder}")
        list(APPEND shared ${folder})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES shared)

  foreach(group IN LISTS groups)
    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${top}" "${top}/${group}/*")
    foreach(entry IN LISTS entries)
      # A folder that holds no file of its own (what a move leaves behind) is no program.
      file(GLOB files LIST_DIRECTORIES false "${top}/${entry}/*")
      if(IS_DIRECTORY "${top}/${entry}" AND files AND NOT entry IN_LIST programs
         AND NOT entry IN_LIST shared)
        list(APPEND faults "folder ${entry}/ is not in catalogue.tsv")
      endif()
    endforeach()
  endforeach()

  if(faults)
    list(JOIN faults "\n  " said)
    message(FATAL_ERROR "catalogue.tsv and the folders disagree:\n  ${said}\n"
      "Every folder under a group is a program of the catalogue, or code that its "
      "programs read (named in their read column).")
  endif()
  set(COLLECTION_PROGRAMS ${programs} PARENT_SCOPE)
  set(COLLECTION_SHARED_FOLDERS ${shared} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  collection_read_catalogue("${TOP}")
  list(LENGTH COLLECTION_PROGRAMS count)
  message(STATUS "catalogue.tsv and the folders agree: ${count} programs")
endif()
