# The Debian package (`./vx package`): the install layout of VortaxisInstall.cmake
# under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortaxis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vortaxis authors")
set(CPACK_PACKAGE_CONTACT "Vortaxis authors <vortaxis@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music visualiser with a scope, a strobe and plug-ins of your own")
set(CPACK_PACKAGE_DESCRIPTION
  "vxplay plays your music and shows it as a two-channel scope and a beat strobe in a picture split\n"
  "into 1, 4, 16 or 64 cells, filled by dragging visual plug-ins into chains. Includes the SDK for\n"
  "building visual plug-ins (headers, CMake package, pkg-config file).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies are read from the programs and images themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libplatform.so is the package's own, in its private folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# Text in every window is drawn with these fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pulseaudio | pipewire-pulse")

include(CPack)
