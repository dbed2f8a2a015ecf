# The plug-in SDK's headers: the plug-in interface, every public header of the
# kits a plug-in uses, the window server's start and stop, and whatever
# platform header those include in turn, found by following their includes
# (so that a header moving between kits needs no edit here). Private headers
# and the backends stay out. The shell's public headers come with them.
#
# They are also copied into the build tree (VX_SDK_INCLUDE_DIR), so that the
# plug-ins built on the SDK here see exactly what an installed SDK offers.
set(VX_SDK_KITS kernel support app storage interface game)
set(vx_sdk_headers "")
set(vx_sdk_queue interface/plugin_interface.h platform/server/AppServer.h)
foreach(kit IN LISTS VX_SDK_KITS)
  file(GLOB kit_headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/${kit}/*.h)
  list(FILTER kit_headers EXCLUDE REGEX "_private\\.h$")
  list(APPEND vx_sdk_queue ${kit_headers})
endforeach()
while(vx_sdk_queue)
  list(POP_FRONT vx_sdk_queue header)
  if(header IN_LIST vx_sdk_headers OR NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
    continue()
  endif()
  list(APPEND vx_sdk_headers ${header})
  file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes REGEX "^#include \"(platform|interface)/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    list(APPEND vx_sdk_queue ${included})
  endforeach()
endwhile()

set(VX_SHELL_HEADER_ROOT ${PROJECT_SOURCE_DIR}/plugins/sdk/include)
file(GLOB vx_shell_headers RELATIVE ${VX_SHELL_HEADER_ROOT} CONFIGURE_DEPENDS ${VX_SHELL_HEADER_ROOT}/vxshell/*.h)

set(VX_SDK_INCLUDE_DIR ${CMAKE_BINARY_DIR}/sdk/include/vortaxis)
foreach(header IN LISTS vx_sdk_headers)
  configure_file(${PROJECT_SOURCE_DIR}/${header} ${VX_SDK_INCLUDE_DIR}/${header} COPYONLY)
endforeach()
foreach(header IN LISTS vx_shell_headers)
  configure_file(${VX_SHELL_HEADER_ROOT}/${header} ${VX_SDK_INCLUDE_DIR}/${header} COPYONLY)
endforeach()
