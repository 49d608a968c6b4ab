# add_project_test(NAME <name> LABEL <subsystem> SOURCES <files...> [LIBS <targets...>])
# One Qt Test executable under CTest, run headless in its own label.
#
# A test executable that needs minutes under the sanitizers runs in parts
# along its behaviours, each a test of its own with its own time limit: set
# <name>_PARTS to the parts' names and <name>_<part> to each part's test
# functions before the call. Test <name>_<part> runs those; test <name>
# runs every function that no part names.
#
# The time limit holds for the sanitizer build on two busy cores (the whole
# suite at -j$(nproc) pinned to two cores, a busy loop per core beside it);
# a test that needs more than half of it there is split, not given more.
set(VELMORA_TEST_TIMEOUT 900)

function(add_project_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE testsupport Qt5::Test ${T_LIBS})
  set(named)
  foreach(part IN LISTS ${T_NAME}_PARTS)
    add_test(NAME ${T_NAME}_${part} COMMAND ${T_NAME} ${${T_NAME}_${part}})
    set_project_test_properties(${T_NAME}_${part} ${T_LABEL})
    list(APPEND named ${${T_NAME}_${part}})
  endforeach()
  if(named)
    add_test(NAME ${T_NAME} COMMAND ${CMAKE_COMMAND} -DTEST=$<TARGET_FILE:${T_NAME}> "-DNAMED=${named}"
             -P ${PROJECT_SOURCE_DIR}/cmake/RunOtherTestFunctions.cmake)
    # Not run, as the parts are, where the program is not built: cmake
    # itself is always there.
    set_tests_properties(${T_NAME} PROPERTIES REQUIRED_FILES $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  set_project_test_properties(${T_NAME} ${T_LABEL})
endfunction()

function(set_project_test_properties test label)
  set_tests_properties(${test} PROPERTIES
    LABELS ${label}
    TIMEOUT ${VELMORA_TEST_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
