# SPDX-License-Identifier: MIT
# What a desktop installs: the three programs, a menu entry with its icon and
# the AppStream metainfo for each of the two windows, and the manual pages.
# The tools and tests stay behind. Each program's files are an install
# component of their own, which the Debian package of that program takes.
include(GNUInstallDirs)

# The programs, each the name of its install component and of its package,
# and the application id of each window (its menu entry, icon and metainfo).
set(MOTLET_PROGRAMS motlet-server motlet-client-gui motlet-client)
set(MOTLET_motlet-server_APP_ID net.motlet.MotletServer)
set(MOTLET_motlet-client-gui_APP_ID net.motlet.MotletClient)
set(MOTLET_motlet-client_APP_ID "")

find_program(GZIP gzip)
foreach(program IN LISTS MOTLET_PROGRAMS)
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${program})
    if(NOT UNIX OR APPLE)
        continue()
    endif()
    set(appId ${MOTLET_${program}_APP_ID})
    if(appId)
        install(FILES dist/${appId}.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${program})
        install(FILES dist/${appId}.svg
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${program})
        # The renderings too, one per size: the toolkit reads an SVG icon
        # only with its SVG plugin, and a desktop picks the size it shows.
        foreach(size 16 24 32 48 64 128)
            install(FILES dist/icons/${appId}-${size}.png
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                    RENAME ${appId}.png COMPONENT ${program})
        endforeach()
        install(FILES dist/${appId}.metainfo.xml
                DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${program})
    endif()
    # Manual pages go in compressed, as Debian's policy asks.
    set(page ${program}.1)
    if(GZIP)
        add_custom_command(OUTPUT ${page}.gz
                           COMMAND ${GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/dist/${page} > ${page}.gz
                           DEPENDS dist/${page} VERBATIM)
        set(manPage ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
    else()
        set(manPage ${CMAKE_CURRENT_SOURCE_DIR}/dist/${page})
    endif()
    list(APPEND manPages ${manPage})
    install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${program})
endforeach()
if(UNIX AND NOT APPLE)
    add_custom_target(manpages ALL DEPENDS ${manPages})
endif()

# cpack -G DEB: three Debian packages of the same build, one for each
# program, so that a machine that only fetches sayings on a terminal gets no
# window toolkit.
set(CPACK_PACKAGE_VENDOR "The Motlet Server developers")
set(CPACK_PACKAGE_CONTACT "Motlet Server maintainers <maintainers@users.noreply.c-seed-2620f715.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://motlet.net")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${MOTLET_PROGRAMS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE motlet-server)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Each package's description starts with its own summary line; CPack would
# put the project's one summary above them all.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(aboutServer "Motlet Server is a tiny network service in a window. It shows the port it
listens on; every program that connects to that port gets one saying,
picked at random from seven, and the window notes each one it hands out.")
set(CPACK_DEBIAN_MOTLET-SERVER_DESCRIPTION "random sayings for every program that connects, in a window
${aboutServer}
It is a simple partner for trying out network programs, for showing how a
client and a server talk, or for checking that one computer can reach
another.
.
The clients that fetch the sayings are in the packages motlet-client
(command line) and motlet-client-gui (a window).")
set(CPACK_DEBIAN_MOTLET-CLIENT-GUI_DESCRIPTION "window that fetches and shows sayings from a Motlet server
Motlet Client asks a Motlet server for a saying and shows it: type the port
that the server's window shows and press Fetch. It remembers the host and
port that worked last, and says plainly when the server cannot be reached
or answers with something that is not a saying.
.
${aboutServer}")
set(CPACK_DEBIAN_MOTLET-CLIENT_DESCRIPTION "command-line client that fetches sayings from a Motlet server
motlet-client connects to a Motlet server, reads the one saying it sends
and prints it on a line, with control and invisible characters escaped; it
can fetch several over as many connections. It needs no display and no
window toolkit.
.
${aboutServer}")
foreach(program IN LISTS MOTLET_PROGRAMS)
    string(TOUPPER ${program} component)
    set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${program})
endforeach()

# The toolkit loads plugins the windows do not link to: the platform
# plugins, without which a window cannot start (Qt 5 has its X11 plugin in
# libqt5gui5), and the SVG plugins, which read the scalable icon the window
# takes from the icon theme. Which package holds those changes between
# releases (Debian moved Qt 6's from libqt6svg6 to qt6-svg-plugins with Qt
# 6.7), so the packages depend on whichever holds them where they are built.
set(windowDepends "")
if(QT_VERSION_MAJOR EQUAL 6)
    list(APPEND windowDepends qt6-qpa-plugins)
endif()
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
    # Qt 6 names its plugin directory; Qt 5's is two levels above the file
    # of a platform plugin it names.
    set(pluginDir "")
    if(QT_VERSION_MAJOR EQUAL 6)
        set(pluginDir "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
    elseif(TARGET Qt5::QOffscreenIntegrationPlugin)
        get_target_property(platformPlugin Qt5::QOffscreenIntegrationPlugin LOCATION)
        get_filename_component(pluginDir "${platformPlugin}" DIRECTORY)
        get_filename_component(pluginDir "${pluginDir}" DIRECTORY)
    endif()
    foreach(plugin iconengines/libqsvgicon.so imageformats/libqsvg.so)
        execute_process(COMMAND ${DPKG_QUERY} -S "${pluginDir}/${plugin}"
                        OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        # "package[:architecture]: path"
        string(REGEX REPLACE "^([^:]+).*" "\\1" owner "${owner}")
        if(owner)
            list(APPEND windowDepends ${owner})
        else()
            message(STATUS "No package holds ${pluginDir}/${plugin}: the window packages will not depend on the SVG plugin")
        endif()
    endforeach()
endif()
list(REMOVE_DUPLICATES windowDepends)
string(REPLACE ";" ", " windowDepends "${windowDepends}")
set(CPACK_DEBIAN_MOTLET-SERVER_PACKAGE_DEPENDS "${windowDepends}")
set(CPACK_DEBIAN_MOTLET-CLIENT-GUI_PACKAGE_DEPENDS "${windowDepends}")
# The toolkit finds icons in the hicolor theme only where the theme itself
# (its index.theme) is installed; without it the windows show the icons
# built into the programs. On a Wayland desktop the windows open natively
# with the toolkit's Wayland plugin, and through XWayland without it.
if(QT_VERSION_MAJOR EQUAL 6)
    set(waylandPlugin qt6-wayland)
else()
    set(waylandPlugin qtwayland5)
endif()
set(CPACK_DEBIAN_MOTLET-SERVER_PACKAGE_RECOMMENDS "hicolor-icon-theme, ${waylandPlugin}")
set(CPACK_DEBIAN_MOTLET-CLIENT-GUI_PACKAGE_RECOMMENDS "hicolor-icon-theme, ${waylandPlugin}")

# Debian wants the copyright file and the changelog under /usr/share/doc of
# each package, but only in the packages: a plain "cmake --install" leaves
# them out (EXCLUDE_FROM_ALL), and the package of a component takes them.
if(GZIP)
    add_custom_command(OUTPUT changelog.Debian.gz
                       COMMAND ${GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog.Debian > changelog.Debian.gz
                       DEPENDS dist/changelog.Debian VERBATIM)
    add_custom_target(debianchangelog ALL DEPENDS changelog.Debian.gz)
endif()
foreach(program IN LISTS MOTLET_PROGRAMS)
    install(FILES dist/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${program}
            COMPONENT ${program} EXCLUDE_FROM_ALL)
    if(GZIP)
        install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
                DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${program}
                COMPONENT ${program} EXCLUDE_FROM_ALL)
    endif()
    # A stripped install (the package's) also drops the compilers' notes of
    # themselves from the program, which nothing at run time reads.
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
        endif()" COMPONENT ${program})
    endif()
endforeach()
include(CPack)
