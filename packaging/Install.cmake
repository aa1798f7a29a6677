# Installation: `cmake --install` lays out a system-wide copy of the program with its help
# document, desktop entry, game-file type, icons, metainfo and manual page; `cpack -G DEB` (see
# scripts/package.sh) packs the same files as a Debian package.
include(GNUInstallDirs)
set(KIVO_PACKAGING ${KIVO_ROOT}/packaging)
# The application id, from the organisation the settings are kept under ("Tandrel"); it names
# the desktop entry and the metainfo (app/Install.h knows it too).
set(KIVO_APP_ID org.tandrel.Kivo)
set(KIVO_DATA ${CMAKE_INSTALL_DATADIR})
set(KIVO_ICONS ${KIVO_DATA}/icons/hicolor)

install(TARGETS kivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The help document is needed at run time, so it goes with the program's data, not under doc/.
install(DIRECTORY ${KIVO_ROOT}/Docs/ DESTINATION ${KIVO_DATA}/kivo/Docs)
# The example games, where the "Examples" menu of an installed program finds them.
install(DIRECTORY ${KIVO_ROOT}/examples/ DESTINATION ${KIVO_DATA}/kivo/examples
        FILES_MATCHING PATTERN "*.kivogame")

configure_file(${KIVO_PACKAGING}/DesktopEntry.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/DesktopEntry.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/packaging/DesktopEntry.cmake)
install(FILES ${KIVO_PACKAGING}/kivo.xml DESTINATION ${KIVO_DATA}/mime/packages)
install(FILES ${KIVO_PACKAGING}/${KIVO_APP_ID}.metainfo.xml DESTINATION ${KIVO_DATA}/metainfo)

foreach(size 16 32 48 256)
  install(FILES ${KIVO_RESOURCE_DIR}/icons/kivo-${size}.png
          DESTINATION ${KIVO_ICONS}/${size}x${size}/apps RENAME kivo.png)
  install(FILES ${KIVO_RESOURCE_DIR}/icons/kivo-file-${size}.png
          DESTINATION ${KIVO_ICONS}/${size}x${size}/mimetypes RENAME application-x-kivogame.png)
endforeach()
install(FILES ${KIVO_RESOURCE_DIR}/icons/kivo.svg DESTINATION ${KIVO_ICONS}/scalable/apps)
install(FILES ${KIVO_RESOURCE_DIR}/icons/kivo-file.svg
        DESTINATION ${KIVO_ICONS}/scalable/mimetypes RENAME application-x-kivogame.svg)

# The manual page and the package's change log, compressed as Debian wants them (man reads the
# page either way).
set(KIVO_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/kivo.6.gz)
set(KIVO_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
foreach(pair "kivo.6|${KIVO_MAN_PAGE}" "changelog|${KIVO_CHANGELOG}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT ${target}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${KIVO_PACKAGING}/${source} ${target}
    DEPENDS ${KIVO_PACKAGING}/${source} VERBATIM)
endforeach()
add_custom_target(kivo_compressed_docs ALL DEPENDS ${KIVO_MAN_PAGE} ${KIVO_CHANGELOG})
install(FILES ${KIVO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KIVO_CHANGELOG} DESTINATION ${KIVO_DATA}/doc/kivo)

# The copyright file in Debian's machine-readable format, its licence text taken from LICENSE.
file(READ ${KIVO_ROOT}/LICENSE KIVO_LICENSE_BODY)
string(REGEX REPLACE "^.*\n\n(Permission is hereby)" "\\1" KIVO_LICENSE_BODY "${KIVO_LICENSE_BODY}")
string(REGEX REPLACE "\n+$" "" KIVO_LICENSE_BODY "${KIVO_LICENSE_BODY}")
string(REPLACE "\n\n" "\n.\n" KIVO_LICENSE_BODY "${KIVO_LICENSE_BODY}")
string(REPLACE "\n" "\n " KIVO_LICENSE_BODY " ${KIVO_LICENSE_BODY}")
configure_file(${KIVO_PACKAGING}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${KIVO_DATA}/doc/kivo)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VENDOR Tandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tandrel <kivo@tandrel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game on a cellular automaton of liquid")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Every molecule of the liquid is one pixel of the playfield. Walls,\n"
    "pumps, filters and caps are pixels of reserved colours painted with\n"
    "eight tools, and the liquid falls, spreads, is carried by pumps and\n"
    "held or passed by filters, frame by frame.")
set(CPACK_RESOURCE_FILE_LICENSE ${KIVO_ROOT}/LICENSE)
# The install step sees the package's own prefix, so that the desktop entry names /usr/bin/kivo.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Help opens its document through the desktop's default browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(KIVO_DATA /usr/${KIVO_DATA})
configure_file(${KIVO_PACKAGING}/postinst.in ${CMAKE_BINARY_DIR}/packaging/control/postinst @ONLY)
configure_file(${KIVO_PACKAGING}/postrm.in ${CMAKE_BINARY_DIR}/packaging/control/postrm @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/control/postinst
    ${CMAKE_BINARY_DIR}/packaging/control/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
