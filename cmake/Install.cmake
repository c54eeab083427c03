# What `cmake --install` puts on the system, and the Debian package made from it.

set(TEMPADIX_METAINFO_ID io.github.tempadix.tempadix)

install(TARGETS tempadix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The program looks for its help document in TEMPADIX_DATADIR when it is not beside it.
install(FILES ${PROJECT_SOURCE_DIR}/app/Lisez-moi.rtf DESTINATION ${CMAKE_INSTALL_DATADIR}/tempadix)

# main.cpp names its desktop file "tempadix": the entry must keep that name.
# The manual exists in French only: Debian puts a program's only manual in man1, compressed.
set(TEMPADIX_MANPAGE ${CMAKE_CURRENT_BINARY_DIR}/tempadix.1.gz)
add_custom_command(OUTPUT ${TEMPADIX_MANPAGE}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/tempadix.1 > ${TEMPADIX_MANPAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/tempadix.1 VERBATIM)
add_custom_target(tempadix_manpage ALL DEPENDS ${TEMPADIX_MANPAGE})
install(FILES ${TEMPADIX_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/tempadix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TEMPADIX_METAINFO_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/tempadix-32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME tempadix.png)
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/tempadix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tempadix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tempadix")
set(CPACK_PACKAGE_CONTACT "Tempadix maintainers <tempadix@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "planning hebdomadaire de rendez-vous à imprimer")
set(CPACK_PACKAGE_DESCRIPTION
    "Tempadix imprime sur l'imprimante par défaut un planning de rendez-vous vierge
pour une semaine : deux pages A4 en portrait, sept colonnes de jours découpées
en heures et en créneaux, les dimanches et jours fériés français en rouge, un
cadre NOTES et le numéro de la semaine. Après l'impression, la date avance de
sept jours, prête pour la semaine suivante.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/tempadix/tempadix")
set(CPACK_STRIP_FILES ON)
# The help document's location is compiled in: the package must install where the build expects.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
# The libraries come from dpkg-shlibdeps; these are what the program needs without linking to
# them: Qt's French texts, the fonts with the window's metrics and the X11 platform plugin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-liberation, qt6-qpa-plugins")
# Printing goes to a CUPS scheduler; "Aide" opens an RTF document with the desktop's program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer | abiword")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
