# apply-patch: makes TO a copy of the program's folder FROM (its tasks left out)
# with the reference change PATCH applied, as `patch -p1` inside the copy.
#   cmake -D FROM=folder -D TO=copy -D PATCH=tasks/ID.patch -P apply-patch.cmake
# A patch that does not apply stops the build, naming the patch.
file(REMOVE_RECURSE "${TO}")
file(MAKE_DIRECTORY "${TO}")
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${FROM}" "${FROM}/*")
foreach(entry IN LISTS entries)
  if(NOT entry STREQUAL "tasks")
    file(COPY "${FROM}/${entry}" DESTINATION "${TO}")
  endif()
endforeach()
find_program(PATCH_COMMAND patch REQUIRED)
execute_process(COMMAND "${PATCH_COMMAND}" -p1 --batch --forward --no-backup-if-mismatch
    --reject-file=- --input "${PATCH}"
  WORKING_DIRECTORY "${TO}"
  OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The reference change ${PATCH} does not apply to ${FROM}:\n${said}")
endif()
