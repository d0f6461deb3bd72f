# This file will be configured to contain variables for CPack. These variables
# should be set in the CMake list file of the project before CPack module is
# included. The list of available CPACK_xxx variables and their associated
# documentation may be obtained using
#  cpack --help-variable-list
#
# Some variables are common to all generators (e.g. CPACK_PACKAGE_NAME)
# and some are specific to a generator
# (e.g. CPACK_NSIS_EXTRA_INSTALL_COMMANDS). The generator specific variables
# usually begin with CPACK_<GENNAME>_xxxx.


set(CPACK_BINARY_DEB "OFF")
set(CPACK_BINARY_FREEBSD "OFF")
set(CPACK_BINARY_IFW "OFF")
set(CPACK_BINARY_NSIS "OFF")
set(CPACK_BINARY_RPM "OFF")
set(CPACK_BINARY_STGZ "ON")
set(CPACK_BINARY_TBZ2 "OFF")
set(CPACK_BINARY_TGZ "ON")
set(CPACK_BINARY_TXZ "OFF")
set(CPACK_BINARY_TZ "ON")
set(CPACK_BUILD_SOURCE_DIRS "/work/w1;/work/w1/build5")
set(CPACK_CMAKE_GENERATOR "Unix Makefiles")
set(CPACK_COMPONENTS_ALL "motlet-server;motlet-client-gui;motlet-client")
set(CPACK_COMPONENTS_ALL_SET_BY_USER "TRUE")
set(CPACK_COMPONENT_UNSPECIFIED_HIDDEN "TRUE")
set(CPACK_COMPONENT_UNSPECIFIED_REQUIRED "TRUE")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_MOTLET-CLIENT-GUI_DESCRIPTION "window that fetches and shows sayings from a Motlet server
Motlet Client asks a Motlet server for a saying and shows it: type the port
that the server's window shows and press Fetch. It remembers the host and
port that worked last, and says plainly when the server cannot be reached
or answers with something that is not a saying.
.
Motlet Server is a tiny network service in a window. It shows the port it
listens on; every program that connects to that port gets one saying,
picked at random from seven, and the window notes each one it hands out.")
set(CPACK_DEBIAN_MOTLET-CLIENT-GUI_PACKAGE_DEPENDS "libqt5svg5")
set(CPACK_DEBIAN_MOTLET-CLIENT-GUI_PACKAGE_NAME "motlet-client-gui")
set(CPACK_DEBIAN_MOTLET-CLIENT-GUI_PACKAGE_RECOMMENDS "hicolor-icon-theme")
set(CPACK_DEBIAN_MOTLET-CLIENT_DESCRIPTION "command-line client that fetches sayings from a Motlet server
motlet-client connects to a Motlet server, reads the one saying it sends
and prints it on a line, with control and invisible characters escaped; it
can fetch several over as many connections. It needs no display and no
window toolkit.
.
Motlet Server is a tiny network service in a window. It shows the port it
listens on; every program that connects to that port gets one saying,
picked at random from seven, and the window notes each one it hands out.")
set(CPACK_DEBIAN_MOTLET-CLIENT_PACKAGE_NAME "motlet-client")
set(CPACK_DEBIAN_MOTLET-SERVER_DESCRIPTION "random sayings for every program that connects, in a window
Motlet Server is a tiny network service in a window. It shows the port it
listens on; every program that connects to that port gets one saying,
picked at random from seven, and the window notes each one it hands out.
It is a simple partner for trying out network programs, for showing how a
client and a server talk, or for checking that one computer can reach
another.
.
The clients that fetch the sayings are in the packages motlet-client
(command line) and motlet-client-gui (a window).")
set(CPACK_DEBIAN_MOTLET-SERVER_PACKAGE_DEPENDS "libqt5svg5")
set(CPACK_DEBIAN_MOTLET-SERVER_PACKAGE_NAME "motlet-server")
set(CPACK_DEBIAN_MOTLET-SERVER_PACKAGE_RECOMMENDS "hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_RELEASE "1")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS "ON")
set(CPACK_DEBIAN_PACKAGE_SOURCE "motlet-server")
set(CPACK_DEB_COMPONENT_INSTALL "ON")
set(CPACK_DEFAULT_PACKAGE_DESCRIPTION_FILE "/usr/share/cmake-3.25/Templates/CPack.GenericDescription.txt")
set(CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY "MotletServer built using CMake")
set(CPACK_GENERATOR "TBZ2;TGZ;TXZ;TZ")
set(CPACK_IGNORE_FILES "/CVS/;/\\.svn/;/\\.bzr/;/\\.hg/;/\\.git/;\\.swp\$;\\.#;/#")
set(CPACK_INSTALLED_DIRECTORIES "/work/w1;/")
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALL_PREFIX "/usr/local")
set(CPACK_MODULE_PATH "")
set(CPACK_NSIS_DISPLAY_NAME "MotletServer 1.0")
set(CPACK_NSIS_INSTALLER_ICON_CODE "")
set(CPACK_NSIS_INSTALLER_MUI_ICON_CODE "")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
set(CPACK_NSIS_PACKAGE_NAME "MotletServer 1.0")
set(CPACK_NSIS_UNINSTALL_NAME "Uninstall")
set(CPACK_OBJCOPY_EXECUTABLE "/usr/bin/objcopy")
set(CPACK_OBJDUMP_EXECUTABLE "/usr/bin/objdump")
set(CPACK_OUTPUT_CONFIG_FILE "/work/w1/build5/CPackConfig.cmake")
set(CPACK_PACKAGE_CONTACT "Motlet Server maintainers <maintainers@users.noreply.c-seed-2620f715.example>")
set(CPACK_PACKAGE_DEFAULT_LOCATION "/")
set(CPACK_PACKAGE_DESCRIPTION_FILE "/usr/share/cmake-3.25/Templates/CPack.GenericDescription.txt")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_FILE_NAME "MotletServer-1.0-Source")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://motlet.net")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "MotletServer 1.0")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "MotletServer 1.0")
set(CPACK_PACKAGE_NAME "MotletServer")
set(CPACK_PACKAGE_RELOCATABLE "true")
set(CPACK_PACKAGE_VENDOR "The Motlet Server developers")
set(CPACK_PACKAGE_VERSION "1.0")
set(CPACK_PACKAGE_VERSION_MAJOR "1")
set(CPACK_PACKAGE_VERSION_MINOR "0")
set(CPACK_READELF_EXECUTABLE "/usr/bin/readelf")
set(CPACK_RESOURCE_FILE_LICENSE "/usr/share/cmake-3.25/Templates/CPack.GenericLicense.txt")
set(CPACK_RESOURCE_FILE_README "/usr/share/cmake-3.25/Templates/CPack.GenericDescription.txt")
set(CPACK_RESOURCE_FILE_WELCOME "/usr/share/cmake-3.25/Templates/CPack.GenericWelcome.txt")
set(CPACK_RPM_PACKAGE_SOURCES "ON")
set(CPACK_SET_DESTDIR "OFF")
set(CPACK_SOURCE_GENERATOR "TBZ2;TGZ;TXZ;TZ")
set(CPACK_SOURCE_IGNORE_FILES "/CVS/;/\\.svn/;/\\.bzr/;/\\.hg/;/\\.git/;\\.swp\$;\\.#;/#")
set(CPACK_SOURCE_INSTALLED_DIRECTORIES "/work/w1;/")
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE "/work/w1/build5/CPackSourceConfig.cmake")
set(CPACK_SOURCE_PACKAGE_FILE_NAME "MotletServer-1.0-Source")
set(CPACK_SOURCE_RPM "OFF")
set(CPACK_SOURCE_TBZ2 "ON")
set(CPACK_SOURCE_TGZ "ON")
set(CPACK_SOURCE_TOPLEVEL_TAG "Linux-Source")
set(CPACK_SOURCE_TXZ "ON")
set(CPACK_SOURCE_TZ "ON")
set(CPACK_SOURCE_ZIP "OFF")
set(CPACK_STRIP_FILES "")
set(CPACK_SYSTEM_NAME "Linux")
set(CPACK_THREADS "1")
set(CPACK_TOPLEVEL_TAG "Linux-Source")
set(CPACK_WIX_SIZEOF_VOID_P "8")

if(NOT CPACK_PROPERTIES_FILE)
  set(CPACK_PROPERTIES_FILE "/work/w1/build5/CPackProperties.cmake")
endif()

if(EXISTS ${CPACK_PROPERTIES_FILE})
  include(${CPACK_PROPERTIES_FILE})
endif()
