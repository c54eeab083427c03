# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts on the system; debian/ makes the Debian package from it.

set(TEMPADIX_METAINFO_ID io.github.tempadix.tempadix)

install(TARGETS tempadix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The spooler module, in the program's own library folder (TEMPADIX_LIBDIR).
install(TARGETS tpx_spoolermodule LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tempadix)

# The program looks for its help document in TEMPADIX_DATADIR when it is not beside it.
install(FILES ${PROJECT_SOURCE_DIR}/app/Lisez-moi.rtf DESTINATION ${CMAKE_INSTALL_DATADIR}/tempadix)
# The school holidays it ships, read from there too (see calendar/schoolholidays.h).
install(FILES ${PROJECT_SOURCE_DIR}/data/school-holidays.csv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tempadix)

# The manual exists in French only: Debian puts a program's only manual in man1, compressed.
set(TEMPADIX_MANPAGE ${CMAKE_CURRENT_BINARY_DIR}/tempadix.1.gz)
add_custom_command(OUTPUT ${TEMPADIX_MANPAGE}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/tempadix.1 > ${TEMPADIX_MANPAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/tempadix.1 VERBATIM)
add_custom_target(tempadix_manpage ALL DEPENDS ${TEMPADIX_MANPAGE})
install(FILES ${TEMPADIX_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# main.cpp names its desktop file "tempadix": the entry must keep that name.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tempadix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TEMPADIX_METAINFO_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/tempadix-32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME tempadix.png)
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/tempadix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Desktops that cannot draw SVG icons pick the nearest of these sizes; 48 is the smallest a
# theme is expected to have. They are drawn from the SVG so they never drift from it.
find_program(TEMPADIX_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${PROJECT_SOURCE_DIR}/app/resources/tempadix.svg)
set(icon_outputs)
foreach(size 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/tempadix.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${TEMPADIX_RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
            ${icon_svg}
    DEPENDS ${icon_svg}
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND icon_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tempadix_icons ALL DEPENDS ${icon_outputs})
