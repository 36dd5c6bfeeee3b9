# What `cmake --install` puts where a desktop expects it, and the Debian package
# that CPack makes of it (scripts/package.sh).
include(GNUInstallDirs)

set(VANDREL_ID org.vandrel.Vandrel)
set(VANDREL_DESKTOP ${VANDREL_ID}.desktop)

# An installed program keeps its settings in the per-user folder, even where it
# could write beside itself (root): its desktop entry, found from its own folder,
# tells it so (src/platform/PastaPrograma.cpp).
file(RELATIVE_PATH marca /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${CMAKE_INSTALL_DATADIR}/applications/${VANDREL_DESKTOP})
target_compile_definitions(vandrel_platform PRIVATE VANDREL_MARCA_INSTALACAO="${marca}"
                                                   VANDREL_ID="${VANDREL_ID}")

# The icon: the splash's picture, drawn once as SVG and rendered at each size.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icone_svg ${PROJECT_SOURCE_DIR}/resources/vandrel.svg)
set(icones)
foreach(tamanho 16 22 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icones/${tamanho}/${VANDREL_ID}.png)
  add_custom_command(OUTPUT ${png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icones/${tamanho}
                     COMMAND ${RSVG_CONVERT} -w ${tamanho} -h ${tamanho} -o ${png} ${icone_svg}
                     DEPENDS ${icone_svg} VERBATIM)
  list(APPEND icones ${png})
  install(FILES ${png}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${tamanho}x${tamanho}/apps)
endforeach()
install(FILES ${icone_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VANDREL_ID}.svg)

# Debian wants its documentation compressed, reproducibly (no name, no time).
set(manuais)
foreach(pagina vandrel vandrel-script)
  set(manual ${CMAKE_BINARY_DIR}/${pagina}.1.gz)
  add_custom_command(OUTPUT ${manual}
                     COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/${pagina}.1 > ${manual}
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${pagina}.1)
  list(APPEND manuais ${manual})
endforeach()
set(mudancas ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${mudancas}
                   COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${mudancas}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(vandrel_instalacao ALL DEPENDS ${icones} ${manuais} ${mudancas})

# The definition script and the schema compare from the command line, beside
# the program.
install(TARGETS vandrel vandrel-script RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/${VANDREL_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${VANDREL_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${manuais} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${mudancas} packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vandrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT
    "Vandrel developers <maintainers@users.noreply.c-seed-ccc84cc8.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "workbench for InterBase and Firebird databases
Vandrel connects to a local database file (opened in-process by the Firebird
embedded engine) or to a server, shows the catalogue in a tree, runs SQL with
explicit commit and rollback, generates table and view scripts, exports results
and administers a server: backup, restore, validation, statistics, properties,
users and the server log. Its interface speaks Portuguese.
.
The vandrel-script command writes a database's whole definition script, or the
statements that make one database's definition equal to another's.")
# The libraries it links come from dpkg-shlibdeps; the client library, the
# embedded engine and Qt's own translations are loaded at run time, so they are
# named here (the X11 platform plug-in comes with libqt6gui6).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libfbclient2, firebird3.0-server-core, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
