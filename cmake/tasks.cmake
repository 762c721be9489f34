# collection_tasks: proves the tasks of a program's folder (testing/harness/TASKS.md). For
# each task of its tasks.tsv the build applies the reference change, tasks/ID.patch,
# to a copy of the folder and builds it as the program is built, with its libraries;
# CTest then holds, in every build with tests, that
#   GROUP/NAME/task/ID/reference     the changed program passes every check of the task
#   GROUP/NAME/task/ID/as-it-stands  the program as it stands fails one of them
#   GROUP/NAME/tasks/readme          the README's "Try changing it" lists the tasks
# The checks are read by the transcript player (replay --check), not here: this reads
# the ids alone.
function(collection_tasks name group sources libs)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder}/tasks.tsv)
  file(STRINGS ${folder}/tasks.tsv rows)
  # The copy is made again whenever a file of the folder changes.
  file(GLOB_RECURSE own_files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${folder}/*)
  list(FILTER own_files EXCLUDE REGEX "^${folder}/tasks/")
  foreach(row IN LISTS rows)
    if(row MATCHES "^#" OR row STREQUAL "")
      continue()
    endif()
    string(REGEX MATCH "^[^\t]*" id "${row}")
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/tasks/${id})
    set(patch ${folder}/tasks/${id}.patch)
    list(TRANSFORM sources PREPEND ${copy}/ OUTPUT_VARIABLE changed_sources)
    add_custom_command(OUTPUT ${changed_sources}
      COMMAND ${CMAKE_COMMAND} -D FROM=${folder} -D TO=${copy} -D PATCH=${patch}
        -P ${PROJECT_SOURCE_DIR}/cmake/apply-patch.cmake
      DEPENDS ${patch} ${own_files} ${PROJECT_SOURCE_DIR}/cmake/apply-patch.cmake
      COMMENT "The reference change of ${name}'s task ${id}"
      VERBATIM)
    string(REPLACE "-" "_" target "${name}_task_${id}")
    add_executable(${target} ${changed_sources})
    target_link_libraries(${target} PRIVATE collection_options ${libs})

    set(test ${group}/${name}/task/${id})
    add_test(NAME ${test}/reference
      COMMAND replay --check $<TARGET_FILE:${target}> ${folder} ${id})
    add_test(NAME ${test}/as-it-stands
      COMMAND replay --check $<TARGET_FILE:${name}> ${folder} ${id})
    set_tests_properties(${test}/reference ${test}/as-it-stands PROPERTIES
      LABELS "${group};tasks" TIMEOUT ${COLLECTION_TEST_TIMEOUT})
    # Not done, and told so: a fault of the tasks themselves (status 2) is no pass.
    set_tests_properties(${test}/as-it-stands PROPERTIES
      PASS_REGULAR_EXPRESSION "Not done yet" FAIL_REGULAR_EXPRESSION "^replay: |\nreplay: ")
  endforeach()
  add_test(NAME ${group}/${name}/tasks/readme
    COMMAND python3 ${PROJECT_SOURCE_DIR}/testing/harness/tasks_readme.py $<TARGET_FILE:replay> ${folder})
  set_tests_properties(${group}/${name}/tasks/readme PROPERTIES
    LABELS "${group};tasks;docs" TIMEOUT 30)
endfunction()
