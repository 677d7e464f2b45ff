# SPDX-License-Identifier: Apache-2.0
# The menu entry, the icon and the AppStream metadata of the desktop program.
find_program(RSVG_CONVERT rsvg-convert REQUIRED DOC "SVG renderer (Debian package librsvg2-bin)")
set(TAVLIN_DESKTOP_FILE ${TAVLIN_DESKTOP_OUT}/${TAVLIN_APP_ID}.desktop)
set(TAVLIN_METAINFO_FILE ${TAVLIN_DESKTOP_OUT}/${TAVLIN_APP_ID}.metainfo.xml)
configure_file(tavlin.desktop.in ${TAVLIN_DESKTOP_FILE} @ONLY)
configure_file(tavlin.metainfo.xml.in ${TAVLIN_METAINFO_FILE} @ONLY)

# The icon at the sizes menus, docks and file managers ask for, and the SVG for the rest.
set(TAVLIN_ICON_SVG ${CMAKE_CURRENT_SOURCE_DIR}/tavlin.svg)
set(icon_files)
foreach(size 16 22 24 32 48 64 128 256)
  set(icon ${TAVLIN_DESKTOP_OUT}/icons/${size}x${size}/${TAVLIN_APP_ID}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVLIN_DESKTOP_OUT}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${icon} ${TAVLIN_ICON_SVG}
    DEPENDS ${TAVLIN_ICON_SVG} VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT programs)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${icon_files})
install(FILES ${TAVLIN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TAVLIN_APP_ID}.svg COMPONENT programs)
install(FILES ${TAVLIN_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT programs)
install(FILES ${TAVLIN_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT programs)

