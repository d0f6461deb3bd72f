# What a desktop installs: the two programs, a menu entry with its icon, the
# AppStream metainfo and the manual pages. The tools and tests stay behind.
include(GNUInstallDirs)

set(MOTLET_APP_ID net.motlet.MotletServer)
set(MOTLET_CLIENT_APP_ID net.motlet.MotletClient)

install(TARGETS motlet-server motlet-client motlet-client-gui
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
    foreach(appId ${MOTLET_APP_ID} ${MOTLET_CLIENT_APP_ID})
        install(FILES dist/${appId}.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        install(FILES dist/${appId}.svg
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
        install(FILES dist/${appId}.metainfo.xml
                DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    endforeach()
    # Manual pages go in compressed, as Debian's policy asks.
    find_program(GZIP gzip)
    foreach(page motlet-server.1 motlet-client.1 motlet-client-gui.1)
        if(GZIP)
            add_custom_command(OUTPUT ${page}.gz
                               COMMAND ${GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/dist/${page} > ${page}.gz
                               DEPENDS dist/${page} VERBATIM)
            list(APPEND manPages ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
        else()
            list(APPEND manPages ${CMAKE_CURRENT_SOURCE_DIR}/dist/${page})
        endif()
    endforeach()
    add_custom_target(manpages ALL DEPENDS ${manPages})
    install(FILES ${manPages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# cpack -G DEB: a Debian package of the same build.
set(CPACK_PACKAGE_NAME motlet-server)
set(CPACK_PACKAGE_VENDOR "The Motlet Server developers")
set(CPACK_PACKAGE_CONTACT "Motlet Server maintainers <maintainers@users.noreply.c-seed-2620f715.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Motlet Server listens on all IPv4 addresses at a port the system picks and
shows that port in its window. Every client that connects gets one saying,
picked at random from a table of seven, as one length-prefixed frame in Qt's
data-stream format; then the connection is closed. The window logs each
delivery.

The package also holds motlet-client, a command-line client that prints the
sayings, escaping whatever could drive a terminal.")
# Debian wants the copyright file and the changelog under /usr/share/doc.
install(FILES dist/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/motlet-server)
if(GZIP)
    add_custom_command(OUTPUT changelog.Debian.gz
                       COMMAND ${GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog.Debian > changelog.Debian.gz
                       DEPENDS dist/changelog.Debian VERBATIM)
    add_custom_target(debianchangelog ALL DEPENDS changelog.Debian.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/motlet-server)
endif()
include(CPack)
