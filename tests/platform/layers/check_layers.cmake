# For every pair of kits (viewer, owner), preprocesses one header of the owner
# with the include directories the viewer's target compiles with (VIEW_<kit>,
# separated by "|"): it must resolve when the owner is the viewer
# or below it, and must fail with the header not found when the owner is above.
# A kit target that sees the whole tree (the fault this guards against) makes
# the upward cases resolve, and the test fails naming them.

# One header per kit that includes nothing outside the platform (the backends
# have no header that every build has, and no kit includes them).
set(header_support SupportDefs.h)
set(header_kernel OS.h)
set(header_storage Entry.h)
set(header_app Message.h)
set(header_graphics Region.h)
set(header_server WindowClient.h)
set(header_interface View.h)
set(header_game DirectWindow.h)
set(header_automation Automation.h)

set(failures "")
set(checked 0)
list(LENGTH LAYERS count)
math(EXPR last "${count} - 1")
foreach(viewer_index RANGE ${last})
  list(GET LAYERS ${viewer_index} viewer)
  foreach(owner_index RANGE ${last})
    list(GET LAYERS ${owner_index} owner)
    if(NOT DEFINED header_${owner})
      continue()
    endif()
    set(include "platform/${owner}/${header_${owner}}")
    set(probe ${WORK}/probe_${viewer}_${owner}.cpp)
    file(WRITE ${probe} "#include \"${include}\"\n")
    string(REPLACE "|" ";" dirs "${VIEW_${viewer}}")
    list(TRANSFORM dirs PREPEND "-I")
    execute_process(COMMAND ${CXX} -std=c++20 -E ${dirs} ${probe} -o /dev/null
                    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    math(EXPR checked "${checked} + 1")
    if(owner_index LESS_EQUAL viewer_index)
      if(NOT result EQUAL 0)
        list(APPEND failures "${viewer} cannot include ${include} (below it):\n${errors}")
      endif()
    elseif(result EQUAL 0)
      list(APPEND failures "${viewer} includes ${include}, a kit above it")
    elseif(NOT errors MATCHES "${header_${owner}}")
      list(APPEND failures "${viewer} including ${include} failed for another reason:\n${errors}")
    endif()
  endforeach()
endforeach()

if(checked LESS 50)
  message(FATAL_ERROR "only ${checked} pairs checked: the layer list did not arrive (${LAYERS})")
endif()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${checked} includes checked against the layer order ${LAYERS}")
