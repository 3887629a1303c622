# vexo_test_module(<name> [GUI] LABELS <label>... [UNIT_TESTS <regex>...] SOURCES <file>... LIBS <target>...)
# One GoogleTest executable per module, registered with CTest under its labels,
# which say what its tests need: `unit` nothing, `db` the Firebird engine or
# server, `net` sockets, `gui` a (virtual) display, `e2e` several programs,
# `bench` time. Tests whose full name (Suite.Test) matches a UNIT_TESTS regex
# need nothing of the module's labels and get `unit` alone; tests named
# *Screenshot* also get `screenshot`, and their pictures go to the build
# tree's screenshots/.
# GUI tests get a main() that holds one application object for the whole run:
# the programs' own (shared/testing), or under base/ and platform/, which
# never link shared/, a plain one (platform/testing).
# Tests run from a scratch program directory so they never touch the real
# station's configuration file or logs.
function(vexo_test_module name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "LABELS;UNIT_TESTS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI AND CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/(base|platform)/")
    target_link_libraries(${name} PRIVATE vexo_platform_gui_test_main)
  elseif(ARG_GUI)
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

# vexo_own_include_root(<module folder>)
# Every target made under the module folder (its subfolders too) includes
# headers as "<top>/...", <top> being the module's top folder (base,
# platform, shared, ilha, ...), through build/include/<top>, a folder that
# holds a link to <top> alone; libraries pass it on to what links them. So a
# header of another folder is found only through a library of that folder
# that the target links: an include from a lower layer to a higher one, which
# never links it, fails to compile.
function(vexo_own_include_root module)
  string(REGEX REPLACE "/.*" "" top ${module})
  set(root ${CMAKE_BINARY_DIR}/include/${top})
  if(NOT IS_SYMLINK ${root}/${top})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${top} ${root}/${top} SYMBOLIC)
  endif()
  vexo_include_root_below(${PROJECT_SOURCE_DIR}/${module} ${root})
endfunction()

function(vexo_include_root_below dir root)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${target} INTERFACE ${root})
    elseif(type MATCHES "LIBRARY$")
      target_include_directories(${target} PUBLIC ${root})
    elseif(type STREQUAL "EXECUTABLE")
      target_include_directories(${target} PRIVATE ${root})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    vexo_include_root_below(${subdir} ${root})
  endforeach()
endfunction()
