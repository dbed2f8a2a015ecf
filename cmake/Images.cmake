# The project's loadable images (the engine, the visual plug-ins and the test
# images): see VortaxisImage.cmake for what makes a shared library an image.
include(${CMAKE_CURRENT_LIST_DIR}/VortaxisImage.cmake)

# vx_add_image(<target> OUTPUT_DIR <dir> EXPORTS <version script>
#              SOURCES <files...> [LIBRARIES <libs...>])
function(vx_add_image target)
  cmake_parse_arguments(IMG "" "OUTPUT_DIR;EXPORTS" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${target} SHARED ${IMG_SOURCES})
  set(allow_undefined "")
  if(VX_SANITIZE)
    set(allow_undefined ALLOW_UNDEFINED)
  endif()
  vortaxis_make_image(${target} EXPORTS ${IMG_EXPORTS}
    START ${PROJECT_SOURCE_DIR}/platform/app/image_start.cpp ${allow_undefined})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${IMG_OUTPUT_DIR}")
  target_link_libraries(${target} PRIVATE interface platform ${IMG_LIBRARIES})
endfunction()
