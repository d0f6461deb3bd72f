# Install script for directory: /work/w1

# Set the install prefix
if(NOT DEFINED CMAKE_INSTALL_PREFIX)
  set(CMAKE_INSTALL_PREFIX "/usr/local")
endif()
string(REGEX REPLACE "/$" "" CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")

# Set the install configuration name.
if(NOT DEFINED CMAKE_INSTALL_CONFIG_NAME)
  if(BUILD_TYPE)
    string(REGEX REPLACE "^[^A-Za-z0-9_]+" ""
           CMAKE_INSTALL_CONFIG_NAME "${BUILD_TYPE}")
  else()
    set(CMAKE_INSTALL_CONFIG_NAME "RelWithDebInfo")
  endif()
  message(STATUS "Install configuration: \"${CMAKE_INSTALL_CONFIG_NAME}\"")
endif()

# Set the component getting installed.
if(NOT CMAKE_INSTALL_COMPONENT)
  if(COMPONENT)
    message(STATUS "Install component: \"${COMPONENT}\"")
    set(CMAKE_INSTALL_COMPONENT "${COMPONENT}")
  else()
    set(CMAKE_INSTALL_COMPONENT)
  endif()
endif()

# Install shared libraries without execute permission?
if(NOT DEFINED CMAKE_INSTALL_SO_NO_EXE)
  set(CMAKE_INSTALL_SO_NO_EXE "1")
endif()

# Is this installation the result of a crosscompile?
if(NOT DEFINED CMAKE_CROSSCOMPILING)
  set(CMAKE_CROSSCOMPILING "FALSE")
endif()

# Set default install directory permissions.
if(NOT DEFINED CMAKE_OBJDUMP)
  set(CMAKE_OBJDUMP "/usr/bin/objdump")
endif()

if(NOT CMAKE_INSTALL_LOCAL_ONLY)
  # Include the install script for the subdirectory.
  include("/work/w1/build5/common/cmake_install.cmake")
endif()

if(NOT CMAKE_INSTALL_LOCAL_ONLY)
  # Include the install script for the subdirectory.
  include("/work/w1/build5/server/cmake_install.cmake")
endif()

if(NOT CMAKE_INSTALL_LOCAL_ONLY)
  # Include the install script for the subdirectory.
  include("/work/w1/build5/clients/cmake_install.cmake")
endif()

if(NOT CMAKE_INSTALL_LOCAL_ONLY)
  # Include the install script for the subdirectory.
  include("/work/w1/build5/bench/cmake_install.cmake")
endif()

if(NOT CMAKE_INSTALL_LOCAL_ONLY)
  # Include the install script for the subdirectory.
  include("/work/w1/build5/tests/cmake_install.cmake")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  if(EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-server" AND
     NOT IS_SYMLINK "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-server")
    file(RPATH_CHECK
         FILE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-server"
         RPATH "")
  endif()
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE EXECUTABLE FILES "/work/w1/build5/server/motlet-server")
  if(EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-server" AND
     NOT IS_SYMLINK "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-server")
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND "/usr/bin/strip" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-server")
    endif()
  endif()
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "/work/w1/dist/net.motlet.MotletServer.desktop")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/scalable/apps" TYPE FILE FILES "/work/w1/dist/net.motlet.MotletServer.svg")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/16x16/apps" TYPE FILE RENAME "net.motlet.MotletServer.png" FILES "/work/w1/dist/icons/net.motlet.MotletServer-16.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/24x24/apps" TYPE FILE RENAME "net.motlet.MotletServer.png" FILES "/work/w1/dist/icons/net.motlet.MotletServer-24.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/32x32/apps" TYPE FILE RENAME "net.motlet.MotletServer.png" FILES "/work/w1/dist/icons/net.motlet.MotletServer-32.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/48x48/apps" TYPE FILE RENAME "net.motlet.MotletServer.png" FILES "/work/w1/dist/icons/net.motlet.MotletServer-48.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/64x64/apps" TYPE FILE RENAME "net.motlet.MotletServer.png" FILES "/work/w1/dist/icons/net.motlet.MotletServer-64.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/128x128/apps" TYPE FILE RENAME "net.motlet.MotletServer.png" FILES "/work/w1/dist/icons/net.motlet.MotletServer-128.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/metainfo" TYPE FILE FILES "/work/w1/dist/net.motlet.MotletServer.metainfo.xml")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/man/man1" TYPE FILE FILES "/work/w1/build5/motlet-server.1.gz")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  if(EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client-gui" AND
     NOT IS_SYMLINK "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client-gui")
    file(RPATH_CHECK
         FILE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client-gui"
         RPATH "")
  endif()
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE EXECUTABLE FILES "/work/w1/build5/clients/window/motlet-client-gui")
  if(EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client-gui" AND
     NOT IS_SYMLINK "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client-gui")
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND "/usr/bin/strip" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client-gui")
    endif()
  endif()
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "/work/w1/dist/net.motlet.MotletClient.desktop")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/scalable/apps" TYPE FILE FILES "/work/w1/dist/net.motlet.MotletClient.svg")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/16x16/apps" TYPE FILE RENAME "net.motlet.MotletClient.png" FILES "/work/w1/dist/icons/net.motlet.MotletClient-16.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/24x24/apps" TYPE FILE RENAME "net.motlet.MotletClient.png" FILES "/work/w1/dist/icons/net.motlet.MotletClient-24.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/32x32/apps" TYPE FILE RENAME "net.motlet.MotletClient.png" FILES "/work/w1/dist/icons/net.motlet.MotletClient-32.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/48x48/apps" TYPE FILE RENAME "net.motlet.MotletClient.png" FILES "/work/w1/dist/icons/net.motlet.MotletClient-48.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/64x64/apps" TYPE FILE RENAME "net.motlet.MotletClient.png" FILES "/work/w1/dist/icons/net.motlet.MotletClient-64.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/128x128/apps" TYPE FILE RENAME "net.motlet.MotletClient.png" FILES "/work/w1/dist/icons/net.motlet.MotletClient-128.png")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/metainfo" TYPE FILE FILES "/work/w1/dist/net.motlet.MotletClient.metainfo.xml")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/man/man1" TYPE FILE FILES "/work/w1/build5/motlet-client-gui.1.gz")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client" OR NOT CMAKE_INSTALL_COMPONENT)
  if(EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client" AND
     NOT IS_SYMLINK "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client")
    file(RPATH_CHECK
         FILE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client"
         RPATH "")
  endif()
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE EXECUTABLE FILES "/work/w1/build5/clients/cli/motlet-client")
  if(EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client" AND
     NOT IS_SYMLINK "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client")
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND "/usr/bin/strip" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/motlet-client")
    endif()
  endif()
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client" OR NOT CMAKE_INSTALL_COMPONENT)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/man/man1" TYPE FILE FILES "/work/w1/build5/motlet-client.1.gz")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/motlet-server" TYPE FILE FILES "/work/w1/dist/copyright")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/motlet-server" TYPE FILE FILES "/work/w1/build5/changelog.Debian.gz")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-server" OR NOT CMAKE_INSTALL_COMPONENT)
  if(CMAKE_INSTALL_DO_STRIP)
            foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
                # The list leaves out DESTDIR where CPack installs.
                set(path "$ENV{DESTDIR}${file}")
                if(NOT EXISTS "${path}")
                    set(path "${file}")
                endif()
                if(path MATCHES "/bin/[^/]+$")
                    execute_process(COMMAND "/usr/bin/objcopy" --remove-section=.comment "${path}")
                endif()
            endforeach()
        endif()
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/motlet-client-gui" TYPE FILE FILES "/work/w1/dist/copyright")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/motlet-client-gui" TYPE FILE FILES "/work/w1/build5/changelog.Debian.gz")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client-gui" OR NOT CMAKE_INSTALL_COMPONENT)
  if(CMAKE_INSTALL_DO_STRIP)
            foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
                # The list leaves out DESTDIR where CPack installs.
                set(path "$ENV{DESTDIR}${file}")
                if(NOT EXISTS "${path}")
                    set(path "${file}")
                endif()
                if(path MATCHES "/bin/[^/]+$")
                    execute_process(COMMAND "/usr/bin/objcopy" --remove-section=.comment "${path}")
                endif()
            endforeach()
        endif()
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/motlet-client" TYPE FILE FILES "/work/w1/dist/copyright")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/motlet-client" TYPE FILE FILES "/work/w1/build5/changelog.Debian.gz")
endif()

if(CMAKE_INSTALL_COMPONENT STREQUAL "motlet-client" OR NOT CMAKE_INSTALL_COMPONENT)
  if(CMAKE_INSTALL_DO_STRIP)
            foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
                # The list leaves out DESTDIR where CPack installs.
                set(path "$ENV{DESTDIR}${file}")
                if(NOT EXISTS "${path}")
                    set(path "${file}")
                endif()
                if(path MATCHES "/bin/[^/]+$")
                    execute_process(COMMAND "/usr/bin/objcopy" --remove-section=.comment "${path}")
                endif()
            endforeach()
        endif()
endif()

if(CMAKE_INSTALL_COMPONENT)
  set(CMAKE_INSTALL_MANIFEST "install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(CMAKE_INSTALL_MANIFEST "install_manifest.txt")
endif()

string(REPLACE ";" "\n" CMAKE_INSTALL_MANIFEST_CONTENT
       "${CMAKE_INSTALL_MANIFEST_FILES}")
file(WRITE "/work/w1/build5/${CMAKE_INSTALL_MANIFEST}"
     "${CMAKE_INSTALL_MANIFEST_CONTENT}")
