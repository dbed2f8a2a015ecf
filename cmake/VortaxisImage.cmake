# How a loadable image (the engine, a visual plug-in) is made from a shared
# library target: no file-name suffix, only the names in its version script
# exported, and an entry point that lets the image be started as a program too
# (it then runs its main(), which shows its about box). Used by this project's
# own images and, installed with the SDK, by plug-ins built outside it.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set(VORTAXIS_PROGRAM_INTERPRETER "/lib64/ld-linux-x86-64.so.2")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  set(VORTAXIS_PROGRAM_INTERPRETER "/lib/ld-linux-aarch64.so.1")
else()
  message(FATAL_ERROR "No program interpreter known for ${CMAKE_SYSTEM_PROCESSOR}")
endif()

# vortaxis_make_image(<shared library target> EXPORTS <version script>
#                     START <image_start.cpp> [ALLOW_UNDEFINED])
# ALLOW_UNDEFINED: symbols may stay undefined at link time (sanitizer runtimes
# are only resolved when the image is loaded).
function(vortaxis_make_image target)
  cmake_parse_arguments(IMG "ALLOW_UNDEFINED" "EXPORTS;START" "" ${ARGN})
  target_sources(${target} PRIVATE ${IMG_START})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ""
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${IMG_EXPORTS}")
  target_compile_definitions(${target} PRIVATE VX_PROGRAM_INTERPRETER="${VORTAXIS_PROGRAM_INTERPRETER}")
  target_link_options(${target} PRIVATE
    "-Wl,--version-script=${IMG_EXPORTS}"
    "-Wl,-e,vx_image_start")
  if(NOT IMG_ALLOW_UNDEFINED)
    target_link_options(${target} PRIVATE "-Wl,-z,defs")
  endif()
endfunction()
