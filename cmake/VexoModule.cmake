# vexo_test_module(<name> [GUI] LABELS <label>... SOURCES <file>... LIBS <target>...)
# One GoogleTest executable per module, registered with CTest under its labels.
# GUI tests get a main() that holds one QApplication for the whole run.
# Tests run from a scratch program directory so they never touch the real
# station's configuration file or logs.
function(vexo_test_module name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE vexo_gui_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VEXO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
