# Installation as a desktop program, and the Debian package made from it by CPack
# (`./package.sh`, or `cpack -G DEB` in a build folder).
#
# The version is the project's VERSION; VANTORO_RELEASE_DATE is the day it was released.

set(VANTORO_APP_ID example.quennick.vantoro)
set(VANTORO_MAINTAINER "Quennick Software <vantoro@quennick.example>")
set(VANTORO_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/vantoro)
set(VANTORO_DATA ${PROJECT_SOURCE_DIR}/data)
set(VANTORO_GENERATED ${PROJECT_BINARY_DIR}/data)

# The changelog's date in the form Debian's changelog wants.
execute_process(
    COMMAND date --utc --rfc-email --date "${VANTORO_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE VANTORO_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)

configure_file(${VANTORO_DATA}/${VANTORO_APP_ID}.metainfo.xml.in
               ${VANTORO_GENERATED}/${VANTORO_APP_ID}.metainfo.xml @ONLY)
configure_file(${VANTORO_DATA}/vantoro.1.in ${VANTORO_GENERATED}/vantoro.1 @ONLY)
configure_file(${VANTORO_DATA}/changelog.in ${VANTORO_GENERATED}/changelog @ONLY)

# Manual page and changelog are installed compressed, without a time stamp, as Debian wants them.
set(VANTORO_COMPRESSED)
foreach(name vantoro.1 changelog)
    add_custom_command(
        OUTPUT ${VANTORO_GENERATED}/${name}.gz
        COMMAND gzip --best --no-name --force --keep ${VANTORO_GENERATED}/${name}
        DEPENDS ${VANTORO_GENERATED}/${name}
        COMMENT "Compressing ${name}")
    list(APPEND VANTORO_COMPRESSED ${VANTORO_GENERATED}/${name}.gz)
endforeach()
add_custom_target(vantoro_compressed_docs ALL DEPENDS ${VANTORO_COMPRESSED})

# Relocations resolved at start, so the whole global offset table can be read-only.
target_link_options(vantoro PRIVATE LINKER:-z,now)

install(TARGETS vantoro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VANTORO_DATA}/vantoro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VANTORO_GENERATED}/${VANTORO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VANTORO_DATA}/icons/vantoro.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${VANTORO_DATA}/icons/${size}/vantoro.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${VANTORO_GENERATED}/vantoro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VANTORO_DATA}/copyright ${VANTORO_GENERATED}/changelog.gz
        DESTINATION ${VANTORO_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantoro)
set(CPACK_PACKAGE_VENDOR "Quennick Software")
set(CPACK_PACKAGE_CONTACT ${VANTORO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make JPEG photographs smaller to share or mail them")
set(CPACK_PACKAGE_DESCRIPTION
    "Vantoro is a small desktop tool that shrinks JPEG photographs. It shows a\n"
    "photo with its pixel size and file size, scales it to a chosen percentage\n"
    "with an exact area average, encodes it again at quality 90 and reports the\n"
    "exact new size. The result is saved under a new name, never over the\n"
    "original, or handed to the mail program as an attachment.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quennick.example/vantoro/)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries come from dpkg-shlibdeps. Qt loads its display plugin (xcb) at run time, so no
# library names it; xdg-utils brings xdg-email and xdg-open, which the program starts. The
# program uses Qt's private native interface, so it runs only with the Qt it was built with:
# Debian's Qt core library provides that ABI's name (qt6-base-abi on Debian 12,
# qt6-base-private-abi on Debian 13), which the package depends on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils")
execute_process(COMMAND dpkg-query --show "--showformat=\${Provides}\\n" libqt6core6 libqt6core6t64
                OUTPUT_VARIABLE VANTORO_QT_PROVIDES ERROR_QUIET)
string(REGEX MATCH "qt6-base(-private)?-abi \\(= [^)]+\\)" VANTORO_QT_ABI
       "${VANTORO_QT_PROVIDES}")
if(VANTORO_QT_ABI)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${VANTORO_QT_ABI}")
endif()
# Qt's Wayland plugin gives a native window in a Wayland session; without it the window runs
# under XWayland, blurred by the compositor at fractional scales.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
