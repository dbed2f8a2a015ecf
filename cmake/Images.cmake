# Loadable images (the engine and the visual plug-ins) are shared objects with no
# file-name suffix that export only what the plug-in interface names, and that
# can also be started as programs (they then show their about alert).

if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set(VX_PROGRAM_INTERPRETER "/lib64/ld-linux-x86-64.so.2")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  set(VX_PROGRAM_INTERPRETER "/lib/ld-linux-aarch64.so.1")
else()
  message(FATAL_ERROR "No program interpreter known for ${CMAKE_SYSTEM_PROCESSOR}")
endif()

# vx_add_image(<target> OUTPUT_DIR <dir> EXPORTS <version script>
#              SOURCES <files...> [LIBRARIES <libs...>] [INSTALL_DIR <dir>])
function(vx_add_image target)
  cmake_parse_arguments(IMG "" "OUTPUT_DIR;EXPORTS;INSTALL_DIR" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} SHARED ${IMG_SOURCES} ${PROJECT_SOURCE_DIR}/platform/app/image_start.cpp)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ""
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${IMG_OUTPUT_DIR}"
    LINK_DEPENDS "${IMG_EXPORTS}")
  target_compile_definitions(${target} PRIVATE VX_PROGRAM_INTERPRETER="${VX_PROGRAM_INTERPRETER}")
  target_link_libraries(${target} PRIVATE interface platform ${IMG_LIBRARIES})
  target_link_options(${target} PRIVATE
    "-Wl,--version-script=${IMG_EXPORTS}"
    "-Wl,-e,vx_image_start")
  if(NOT VX_SANITIZE)
    # The sanitizer runtimes are resolved at load time, so only plain builds
    # can insist on every symbol being defined at link time.
    target_link_options(${target} PRIVATE "-Wl,-z,defs")
  endif()
  if(IMG_INSTALL_DIR)
    # Images are programs too: keep them executable even where shared objects
    # are installed without the execute bits (CMAKE_INSTALL_SO_NO_EXE).
    install(TARGETS ${target} LIBRARY DESTINATION "${IMG_INSTALL_DIR}"
      PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endfunction()
