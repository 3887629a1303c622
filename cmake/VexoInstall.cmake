# The station's installation: `cmake --install build --prefix PREFIX` lays the
# programs and their libraries out in PREFIX/lib/vexo-posto (one program
# directory, as in the build), each command also in PREFIX/bin, the menu
# entries, the web monitor's systemd unit and the Portuguese translations;
# `cpack -G DEB` makes the Debian package of the same files.
#
# The entries and the unit start the programs on the station directory
# VEXO_STATION_DIR (its configuration file, logs and printer files), which an
# installation may also take from the environment:
#   VEXO_STATION_DIR=/srv/posto cmake --install build --prefix /opt/vexo
include(GNUInstallDirs)
set(VEXO_STATION_DIR /var/lib/vexo-posto CACHE PATH "The installed station's directory (VexoPostoConfig.ini)")
set(VEXO_INSTALL_PROGRAM_DIR lib/vexo-posto)
set(VEXO_INSTALL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/install)

# vexo_install(<target>... [COMMAND]): the targets into the installed
# program directory, where they find each other's libraries; COMMAND links
# each from PREFIX/bin as well.
function(vexo_install)
  cmake_parse_arguments(ARG "COMMAND" "" "" ${ARGN})
  set(targets ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${targets} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${targets} RUNTIME DESTINATION ${VEXO_INSTALL_PROGRAM_DIR}
                             LIBRARY DESTINATION ${VEXO_INSTALL_PROGRAM_DIR})
  if(ARG_COMMAND)
    foreach(target IN LISTS targets)
      install(CODE "vexo_link_command(\"$<TARGET_FILE_NAME:${target}>\")")
    endforeach()
  endif()
endfunction()

# Run at install time, where CMAKE_INSTALL_PREFIX is the prefix asked for.
install(CODE "
  function(vexo_link_command name)
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"../${VEXO_INSTALL_PROGRAM_DIR}/\${name}\" \"\${bin}/\${name}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/\${name} -> ../${VEXO_INSTALL_PROGRAM_DIR}/\${name}\")
  endfunction()
  # The files that name the installed paths, made for this prefix.
  function(vexo_configure_installed source destination)
    set(PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(PROGRAM_DIR \"\${CMAKE_INSTALL_PREFIX}/${VEXO_INSTALL_PROGRAM_DIR}\")
    set(STATION_DIR \"\$ENV{VEXO_STATION_DIR}\")
    if(NOT STATION_DIR)
      set(STATION_DIR \"${VEXO_STATION_DIR}\")
    endif()
    configure_file(\"${VEXO_INSTALL_SOURCES}/\${source}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${destination}\" @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${destination}\")
  endfunction()
")

vexo_install(Retaguarda Monitoria Ilha Mirante_A vexo-createdb sintegra-bench concentrator-sim gp2000-sim COMMAND)
vexo_install(Zelt32 Fiscom32 Mp20Fi32)

# Menu entries of the three desktop programs, and the web monitor's unit.
foreach(entry retaguarda monitoria ilha)
  install(CODE "vexo_configure_installed(vexo-posto-${entry}.desktop
    ${CMAKE_INSTALL_DATAROOTDIR}/applications/vexo-posto-${entry}.desktop)")
endforeach()
install(CODE "vexo_configure_installed(vexo-mirante.service lib/systemd/system/vexo-mirante.service)")

# Qt's own Portuguese texts (dialog buttons and the like), beside ours.
get_target_property(vexo_qmake Qt6::qmake IMPORTED_LOCATION)
execute_process(COMMAND ${vexo_qmake} -query QT_INSTALL_TRANSLATIONS OUTPUT_VARIABLE vexo_qt_translations
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(EXISTS "${vexo_qt_translations}/qtbase_pt_BR.qm")
  install(FILES ${vexo_qt_translations}/qtbase_pt_BR.qm DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/vexo-posto/translations)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/station.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vexo-posto)

# The Debian package; its dependencies are what dpkg-shlibdeps finds the
# programs linked against, plus the database server's tools the guide uses.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexo-posto)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Vexo-Posto <suporte@vexoposto.com.br>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sistema de posto de combustíveis: retaguarda, pista, ilha e monitor web")
# Staged through DESTDIR, so that the files made at install time name /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VEXO_PROGRAM_DIR})  # libZelt32.so and the like are ours
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, firebird3.0-utils, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-server")
configure_file(${VEXO_INSTALL_SOURCES}/postinst.in ${CMAKE_BINARY_DIR}/debian/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
