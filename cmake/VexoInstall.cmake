# The station's installation: `cmake --install build --prefix PREFIX` lays the
# programs and their libraries out in PREFIX/lib/vexo-posto (one program
# directory, as in the build), each command also in PREFIX/bin with its
# manual page, the menu entries, the web monitor's systemd unit, the audit
# logs' rotation and the Portuguese translations; `cpack -G DEB` makes the
# Debian package of the same files. The simulators and benchmarks stay in
# the program directory, out of a station's PATH.
#
# The installed programs work on the station directory VEXO_STATION_DIR (its
# configuration file, logs and printer files), which the program directory's
# file "station-directory" names for them; an installation may also take it
# from the environment:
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
  # The files that name the installed paths, made for this prefix; a
  # destination that starts with \"etc/\" is the system's /etc under /usr.
  set(STATION_DIR \"\$ENV{VEXO_STATION_DIR}\")
  if(NOT STATION_DIR)
    set(STATION_DIR \"${VEXO_STATION_DIR}\")
  endif()
  function(vexo_configure_installed source destination)
    set(PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(PROGRAM_DIR \"\${CMAKE_INSTALL_PREFIX}/${VEXO_INSTALL_PROGRAM_DIR}\")
    set(target \"\${CMAKE_INSTALL_PREFIX}/\${destination}\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" AND destination MATCHES \"^etc/\")
      set(target \"/\${destination}\")
    endif()
    configure_file(\"${VEXO_INSTALL_SOURCES}/\${source}\" \"\$ENV{DESTDIR}\${target}\" @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${target}\")
  endfunction()
")

# The commands of a station, in PATH with their manual pages; the tools for
# trying a station without its forecourt or printer, and the benchmarks, in
# the program directory alone.
set(VEXO_COMMANDS Retaguarda Monitoria Ilha Mirante_A vexo-createdb)
vexo_install(${VEXO_COMMANDS} COMMAND)
vexo_install(sintegra-bench concentrator-sim gp2000-sim)
vexo_install(Zelt32 Fiscom32 Mp20Fi32)
install(CODE "file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VEXO_INSTALL_PROGRAM_DIR}/station-directory\"
                      \"\${STATION_DIR}\\n\")")

# Menu entries of the three desktop programs, the web monitor's unit, and the
# rotation of the audit logs.
foreach(entry retaguarda monitoria ilha)
  install(CODE "vexo_configure_installed(vexo-posto-${entry}.desktop
    ${CMAKE_INSTALL_DATAROOTDIR}/applications/vexo-posto-${entry}.desktop)")
endforeach()
install(CODE "vexo_configure_installed(vexo-mirante.service lib/systemd/system/vexo-mirante.service)")
install(CODE "vexo_configure_installed(logrotate.in etc/logrotate.d/vexo-posto)")

# Qt's own Portuguese texts (dialog buttons and the like), beside ours.
get_target_property(vexo_qmake Qt6::qmake IMPORTED_LOCATION)
execute_process(COMMAND ${vexo_qmake} -query QT_INSTALL_TRANSLATIONS OUTPUT_VARIABLE vexo_qt_translations
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(EXISTS "${vexo_qt_translations}/qtbase_pt_BR.qm")
  install(FILES ${vexo_qt_translations}/qtbase_pt_BR.qm DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/vexo-posto/translations)
endif()

# The documentation: the guide, the copyright and the Debian changelog of
# this build (its version and the latest changes), compressed as Debian
# wants it.
set(vexo_doc ${CMAKE_BINARY_DIR}/doc)
string(REPLACE "\n" ";" vexo_changes "${VEXO_CHANGES}")
set(VEXO_CHANGELOG_ITEMS "")
# Each within Debian's 80 columns: a long subject goes on over more lines.
foreach(change IN LISTS vexo_changes)
  string(REPLACE " " ";" words "${change}")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" width)
    if(width GREATER 78 AND NOT line MATCHES "^ +\\*?$")
      string(APPEND VEXO_CHANGELOG_ITEMS "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  string(APPEND VEXO_CHANGELOG_ITEMS "${line}\n")
endforeach()
if(NOT VEXO_CHANGELOG_ITEMS)
  set(VEXO_CHANGELOG_ITEMS "  * Versão ${VEXO_VERSION}.\n")
endif()
string(STRIP "${VEXO_CHANGELOG_ITEMS}" VEXO_CHANGELOG_ITEMS)
set(VEXO_CHANGELOG_ITEMS "  ${VEXO_CHANGELOG_ITEMS}")
configure_file(${VEXO_INSTALL_SOURCES}/changelog.in ${vexo_doc}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${vexo_doc}/changelog)
install(FILES ${vexo_doc}/changelog.gz ${VEXO_INSTALL_SOURCES}/copyright ${PROJECT_SOURCE_DIR}/docs/station.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vexo-posto)

# A manual page per command, made from its own --help by help2man, its
# headings in Portuguese as the help is (manpage.sed).
set(VEXO_SUMMARY_Retaguarda "a retaguarda do posto: cadastros, notas fiscais e relatórios")
set(VEXO_SUMMARY_Monitoria "o monitor da pista: as bombas e os abastecimentos")
set(VEXO_SUMMARY_Ilha "o ponto de venda da ilha")
set(VEXO_SUMMARY_Mirante_A "o monitor web dos abastecimentos e das vendas do posto")
set(VEXO_SUMMARY_vexo-createdb "cria, atualiza e compacta o banco de dados do posto")
find_program(VEXO_HELP2MAN help2man)
if(VEXO_HELP2MAN)
  set(vexo_pages)
  foreach(command IN LISTS VEXO_COMMANDS)
    set(page ${CMAKE_BINARY_DIR}/man/${command}.1)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${VEXO_HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr
              --version-string=${VEXO_VERSION} --name=${VEXO_SUMMARY_${command}} --section=1
              --output=${page}.help2man $<TARGET_FILE:${command}>
      COMMAND sed -f ${VEXO_INSTALL_SOURCES}/manpage.sed ${page}.help2man > ${page}
      COMMAND gzip -9nf ${page}
      DEPENDS ${command} ${VEXO_INSTALL_SOURCES}/manpage.sed
      COMMENT "Manual page of ${command}"
      VERBATIM)
    list(APPEND vexo_pages ${page}.gz)
  endforeach()
  add_custom_target(vexo-manpages ALL DEPENDS ${vexo_pages})
  install(FILES ${vexo_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man not found (scripts/install-deps installs it): the commands get no manual page")
endif()

# The Debian package; its dependencies are what dpkg-shlibdeps finds the
# programs linked against, plus the database server's tools the guide uses.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexo-posto)
set(CPACK_PACKAGE_VERSION ${VEXO_VERSION})
set(CPACK_PACKAGE_CONTACT "Vexo-Posto <suporte@vexoposto.com.br>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sistema de posto de combustíveis: retaguarda, pista, ilha e monitor web")
set(CPACK_PACKAGE_DESCRIPTION "O Vexo-Posto é o sistema de um posto de combustíveis brasileiro, todo sobre
um banco de dados Firebird: a retaguarda (Retaguarda: cadastros, notas
fiscais de entrada e de saída, inventários, relatórios e o arquivo do
SINTEGRA), o monitor da pista (Monitoria, que comanda as bombas pelo
concentrador e grava cada abastecimento), o ponto de venda da ilha (Ilha,
que vende os abastecimentos e os produtos com cupom fiscal) e o monitor web
(Mirante_A, um serviço que mostra os abastecimentos e as vendas num
navegador).

O guia de instalação de um posto está em
/usr/share/doc/vexo-posto/station.md.")
# Staged through DESTDIR, so that the files made at install time name /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VEXO_PROGRAM_DIR})  # libZelt32.so and the like are ours
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, firebird3.0-utils, init-system-helpers (>= 1.54~)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-server, logrotate")
configure_file(${VEXO_INSTALL_SOURCES}/postinst.in ${CMAKE_BINARY_DIR}/debian/postinst @ONLY)
file(COPY ${VEXO_INSTALL_SOURCES}/prerm ${VEXO_INSTALL_SOURCES}/postrm DESTINATION ${CMAKE_BINARY_DIR}/debian)
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "/etc/logrotate.d/vexo-posto\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/postinst ${CMAKE_BINARY_DIR}/debian/prerm
                                       ${CMAKE_BINARY_DIR}/debian/postrm ${CMAKE_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
