# The station's version, set when the build is configured: the project's
# own version, then, in a git checkout, when the commit was made (UTC) and
# which it is ("1.0.0+git20261217.223251.e505016"), so that every build of
# main is newer than the one before it for dpkg and apt. The commit's own
# date is there in any checkout, a shallow one or one without tags, where a
# count of commits would not be. A build outside git (a source archive) is
# the project's version alone. The configuration runs again after each
# commit, so the version never lags behind.
set(VEXO_BASE_VERSION 1.0.0)
find_package(Git QUIET)
set(VEXO_VERSION ${VEXO_BASE_VERSION})
set(VEXO_COMMIT_DATE "")
set(VEXO_CHANGES "")
if(GIT_FOUND)
  # A checkout of another user (CI's, as root) is still read.
  set(vexo_git ${CMAKE_COMMAND} -E env TZ=UTC ${GIT_EXECUTABLE} -c safe.directory=*)
  execute_process(COMMAND ${vexo_git} log -1 --format=%cd.%h --abbrev=7 --date=format-local:%Y%m%d.%H%M%S
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE vexo_commit
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE vexo_git_status)
  if(vexo_git_status EQUAL 0 AND vexo_commit MATCHES "^[0-9]+\\.[0-9]+\\.[0-9a-f]+$")
    set(VEXO_VERSION ${VEXO_BASE_VERSION}+git${vexo_commit})
    execute_process(COMMAND ${vexo_git} log -1 --format=%aD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE VEXO_COMMIT_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # The changelog's entry: the subjects of the last commits.
    execute_process(COMMAND ${vexo_git} log -20 --no-merges --format=%s WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE VEXO_CHANGES OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${vexo_git} rev-parse --absolute-git-dir WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE vexo_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(vexo_git_dir AND EXISTS ${vexo_git_dir}/logs/HEAD)
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vexo_git_dir}/logs/HEAD)
    endif()
  endif()
endif()
if(NOT VEXO_COMMIT_DATE)
  string(TIMESTAMP VEXO_COMMIT_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
message(STATUS "Vexo-Posto version ${VEXO_VERSION}")
