# What `cmake --install` puts where. One layout serves the relocatable tree of
# `./vx install DIR`, the Debian package (prefix /usr) and the plug-in SDK:
#
#   bin/vxplay, bin/vxcheck         links to the programs below
#   lib/vortaxis/                   the player, the engine image vortaxis and
#                                   libplatform.so, side by side
#   lib/vortaxis/FFT Plugins/       the built-in plug-ins; the engine finds
#                                   the folder beside the player's real file
#   include/vortaxis/               the plug-in interface, platform and shell
#                                   headers
#   lib/vortaxis/libvxshell.a       the plug-in shell
#   <libdir>/cmake/Vortaxis/        find_package(Vortaxis)
#   <libdir>/pkgconfig/             vortaxis-plugin.pc, vortaxis-shell.pc
#   share/vortaxis/sdk/             what the SDK compiles into every plug-in
#   share/...                       icons, the .desktop file, the man page,
#                                   bash completion
#
# Every run path is relative to the file ($ORIGIN), so the tree runs wherever
# it is copied. Included after every target is defined.

include(CMakePackageConfigHelpers)

set(VX_INSTALL_PKGDIR lib/vortaxis)
set(VX_INSTALL_PLUGINDIR "${VX_INSTALL_PKGDIR}/FFT Plugins")
set(VX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/vortaxis)
set(VX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vortaxis)
set(VX_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(VX_INSTALL_SDKDIR ${CMAKE_INSTALL_DATADIR}/vortaxis/sdk)
# Images are programs too: keep them executable even where shared objects are
# installed without the execute bits (CMAKE_INSTALL_SO_NO_EXE on Debian).
set(VX_PROGRAM_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The program `name` in the package folder, reached from bin/ by a relative link.
function(vx_install_program_link name)
  file(RELATIVE_PATH target "/${CMAKE_INSTALL_BINDIR}" "/${VX_INSTALL_PKGDIR}/${name}")
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    message(STATUS \"Linking: \${link} -> ${target}\")
    file(CREATE_LINK \"${target}\" \"\${link}\" SYMBOLIC)")
endfunction()

# The player, the engine and the library they share.
set_target_properties(vxplay vortaxis PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS vxplay RUNTIME DESTINATION ${VX_INSTALL_PKGDIR})
install(TARGETS vortaxis LIBRARY DESTINATION ${VX_INSTALL_PKGDIR} PERMISSIONS ${VX_PROGRAM_PERMISSIONS})
install(TARGETS platform LIBRARY DESTINATION ${VX_INSTALL_PKGDIR})
vx_install_program_link(vxplay)

get_property(vx_builtin_plugins GLOBAL PROPERTY VX_BUILTIN_PLUGINS)
set_target_properties(${vx_builtin_plugins} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
install(TARGETS ${vx_builtin_plugins} LIBRARY DESTINATION "${VX_INSTALL_PLUGINDIR}"
  PERMISSIONS ${VX_PROGRAM_PERMISSIONS})

# The validator for third-party plug-ins, where it is built.
if(TARGET vxcheck)
  set_target_properties(vxcheck PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS vxcheck RUNTIME DESTINATION ${VX_INSTALL_PKGDIR})
  vx_install_program_link(vxcheck)
endif()

# Desktop integration.
set(vx_icon_dir ${CMAKE_BINARY_DIR}/share/icons)
foreach(size 16 32)
  install(FILES ${vx_icon_dir}/vortaxis-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vortaxis.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/dist/vxplay.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/vxplay.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/dist/vxplay.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vxplay)

# The plug-in SDK: its headers (listed in SdkHeaders.cmake), the shell library
# and what every plug-in compiles in.
foreach(header IN LISTS vx_sdk_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${VX_INSTALL_INCLUDEDIR}/${folder})
endforeach()
foreach(header IN LISTS vx_shell_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${VX_SHELL_HEADER_ROOT}/${header} DESTINATION ${VX_INSTALL_INCLUDEDIR}/${folder})
endforeach()
install(TARGETS vxshell ARCHIVE DESTINATION ${VX_INSTALL_PKGDIR})
install(FILES ${PROJECT_SOURCE_DIR}/platform/app/image_start.cpp DESTINATION ${VX_INSTALL_SDKDIR})
install(FILES ${PROJECT_SOURCE_DIR}/plugins/shell/exports.map DESTINATION ${VX_INSTALL_SDKDIR}
  RENAME plugin.map)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VortaxisConfig.cmake.in
  ${CMAKE_BINARY_DIR}/sdk/VortaxisConfig.cmake
  INSTALL_DESTINATION ${VX_INSTALL_CMAKEDIR}
  PATH_VARS VX_INSTALL_INCLUDEDIR VX_INSTALL_PKGDIR VX_INSTALL_PLUGINDIR VX_INSTALL_SDKDIR)
# 0.x: a new minor version may change the interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/VortaxisConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/sdk/VortaxisConfig.cmake
  ${CMAKE_BINARY_DIR}/sdk/VortaxisConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/VortaxisImage.cmake
  DESTINATION ${VX_INSTALL_CMAKEDIR})

# pkg-config finds the prefix from where the file is, so it moves with the tree.
file(RELATIVE_PATH vx_pc_to_prefix "/${VX_INSTALL_PKGCONFIGDIR}" "/")
string(REGEX REPLACE "/$" "" vx_pc_to_prefix "${vx_pc_to_prefix}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vortaxis-plugin.pc.in ${CMAKE_BINARY_DIR}/sdk/vortaxis-plugin.pc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vortaxis-shell.pc.in ${CMAKE_BINARY_DIR}/sdk/vortaxis-shell.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/sdk/vortaxis-plugin.pc ${CMAKE_BINARY_DIR}/sdk/vortaxis-shell.pc
  DESTINATION ${VX_INSTALL_PKGCONFIGDIR})

# The guides, for those who have only the package.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
