# vexo_test_module(<name> [GUI] LABELS <label>... [UNIT_TESTS <regex>...] SOURCES <file>... LIBS <target>...)
# One GoogleTest executable per module, registered with CTest under its labels,
# which say what its tests need: `unit` nothing, `db` the Firebird engine or
# server, `net` sockets, `gui` a (virtual) display, `e2e` several programs,
# `bench` time. Tests whose full name (Suite.Test) matches a UNIT_TESTS regex
# need nothing of the module's labels and get `unit` alone; tests named
# *Screenshot* also get `screenshot`, and their pictures go to the build
# tree's screenshots/.
# GUI tests get a main() that holds one QApplication for the whole run.
# Tests run from a scratch program directory so they never touch the real
# station's configuration file or logs.
function(vexo_test_module name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "LABELS;UNIT_TESTS;SOURCES;LIBS" ${ARGN})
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
  list(JOIN ARG_UNIT_TESTS "|" unit_tests)
  file(WRITE ${properties}
    "set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "  TIMEOUT ${ARG_TIMEOUT}\n"
    "  ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;VEXO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};"
    "VEXO_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots]==])\n"
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  set(labels [==[${ARG_LABELS}]==])\n"
    "  if(NOT [==[${unit_tests}]==] STREQUAL \"\" AND test MATCHES [==[^(${unit_tests})$]==])\n"
    "    set(labels unit)\n"
    "  endif()\n"
    "  if(test MATCHES Screenshot)\n"
    "    list(APPEND labels screenshot)\n"
    "  endif()\n"
    "  set_tests_properties(\${test} PROPERTIES LABELS \"\${labels}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()
