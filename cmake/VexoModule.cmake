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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  # gtest_discover_tests flattens list-valued PROPERTIES (several labels, the
  # environment), so the properties are set once the tests are known.
  set(properties ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${properties}
    "set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "  LABELS [==[${ARG_LABELS}]==]\n"
    "  TIMEOUT ${ARG_TIMEOUT}\n"
    "  ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;VEXO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()
