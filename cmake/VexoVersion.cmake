# The station's version, set when the build is configured: the project's
# own version, then, in a git checkout, how many commits lead to this one
# and which it is ("1.0.0+git557.e505016"), so that every build of main
# is newer than the one before it for dpkg and apt. A build outside git
# (a source archive) is the project's version alone. The configuration
# runs again after each commit, so the version never lags behind.
set(VEXO_BASE_VERSION 1.0.0)
find_package(Git QUIET)
set(VEXO_VERSION ${VEXO_BASE_VERSION})
set(VEXO_COMMIT_DATE "")
set(VEXO_CHANGES "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE vexo_commits OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE vexo_git)
  if(vexo_git EQUAL 0 AND vexo_commits MATCHES "^[0-9]+$")
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE vexo_commit OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%aD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE VEXO_COMMIT_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The changelog's entry: the subjects of the last commits.
    execute_process(COMMAND ${GIT_EXECUTABLE} log -20 --no-merges --format=%s WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE VEXO_CHANGES OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(VEXO_VERSION ${VEXO_BASE_VERSION}+git${vexo_commits}.${vexo_commit})
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE vexo_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(EXISTS ${vexo_git_dir}/logs/HEAD)
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vexo_git_dir}/logs/HEAD)
    endif()
  endif()
endif()
if(NOT VEXO_COMMIT_DATE)
  string(TIMESTAMP VEXO_COMMIT_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
message(STATUS "Vexo-Posto version ${VEXO_VERSION}")
