# SPDX-License-Identifier: MIT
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
        # The renderings too, one per size: the toolkit reads an SVG icon
        # only with its SVG plugin, and a desktop picks the size it shows.
        foreach(size 16 24 32 48 64 128)
            install(FILES dist/icons/${appId}-${size}.png
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                    RENAME ${appId}.png)
        endforeach()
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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random sayings for every program that connects, in a window")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Motlet Server is a tiny network service in a window. It shows the port it
listens on; every program that connects to that port gets one saying,
picked at random from seven, and the window notes each one it hands out.
It is a simple partner for trying out network programs, for showing how a
client and a server talk, or for checking that one computer can reach
another.

Clients that fetch and show the sayings come with it, among them
motlet-client for the command line.")
# The toolkit loads plugins the programs do not link to: the platform
# plugins, without which the window cannot start (Qt 5 has its X11 plugin in
# libqt5gui5), and the SVG plugin, which reads the scalable icon the window
# takes from the icon theme.
if(QT_VERSION_MAJOR EQUAL 6)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5svg5")
endif()
# The toolkit finds icons in the hicolor theme only where the theme itself
# (its index.theme) is installed; without it the windows show the icons
# built into the programs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
# Debian wants the copyright file and the changelog under /usr/share/doc,
# but only in the package: they go in a component of their own that a plain
# "cmake --install" leaves out and the package takes besides everything else.
install(FILES dist/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/motlet-server
        COMPONENT debian EXCLUDE_FROM_ALL)
if(GZIP)
    add_custom_command(OUTPUT changelog.Debian.gz
                       COMMAND ${GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog.Debian > changelog.Debian.gz
                       DEPENDS dist/changelog.Debian VERBATIM)
    add_custom_target(debianchangelog ALL DEPENDS changelog.Debian.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/motlet-server
            COMPONENT debian EXCLUDE_FROM_ALL)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
# A stripped install (the package's) also drops the compilers' notes of
# themselves from the programs, which nothing at run time reads. This comes
# after every rule that installs a program.
if(CMAKE_OBJCOPY)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
            # The list leaves out DESTDIR where CPack installs.
            set(path \"\$ENV{DESTDIR}\${file}\")
            if(NOT EXISTS \"\${path}\")
                set(path \"\${file}\")
            endif()
            if(path MATCHES \"/${CMAKE_INSTALL_BINDIR}/[^/]+\$\")
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${path}\")
            endif()
        endforeach()
    endif()")
endif()
include(CPack)
