# Checks the layer rule of the source tree: a file may include headers of its own layer and
# of the layers below it, never of a layer above. Run as
#   cmake -DSOURCE_DIR=<tree holding core/, widgets/, ...> -P LayerCheck.cmake
# It prints every offending include and fails when there is one.

# layer directory (relative to SOURCE_DIR) -> include prefixes it may use
set(layers core/protocol core/model core/response core/eqfile core/link texts widgets sim editor venue)
set(allowed_core/protocol protocol)
set(allowed_core/model protocol model)
set(allowed_core/response protocol model response)
set(allowed_core/eqfile protocol model response eqfile)
set(allowed_core/link protocol model link)
set(allowed_texts texts)
set(allowed_widgets protocol model response widgets)
set(allowed_sim protocol model sim)
set(allowed_editor protocol model response eqfile link texts widgets editor)
# The venue computes the curves the window draws (response) and applies a parameter frame to a
# room's image with the rule the simulated box uses (sim) rather than a second copy of it.
set(allowed_venue protocol model response link texts sim venue)
set(known_prefixes protocol model response eqfile link texts widgets sim editor venue)

# System headers a layer must not use: the wire, model and response layers are plain C++, and
# only the link talks to sockets, serial ports and HID devices.
set(forbidden_core/protocol "<Q" "<hidapi")
set(forbidden_core/model "<Q" "<hidapi")
set(forbidden_core/response "<Q" "<hidapi")
set(forbidden_core/eqfile "<Q" "<hidapi")
set(forbidden_sim "<Q" "<hidapi")
set(forbidden_texts "<QTcp" "<QSerial" "<QNetwork" "<QWidget" "<hidapi")
set(forbidden_widgets "<QTcp" "<QSerial" "<QNetwork" "<hidapi")
set(forbidden_venue "<QWidget" "<QtWidgets" "<hidapi")

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=...")
endif()

set(violations 0)
foreach(layer ${layers})
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${layer}")
    continue()
  endif()
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      if(line MATCHES "#[ \t]*include[ \t]*\"([^/\"]+)/[^\"]*\"")
        set(prefix "${CMAKE_MATCH_1}")
        list(FIND known_prefixes "${prefix}" known)
        list(FIND allowed_${layer} "${prefix}" ok)
        if(known GREATER -1 AND ok EQUAL -1)
          file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
          message("layer ${layer} may not include ${prefix}/: ${rel}: ${line}")
          math(EXPR violations "${violations} + 1")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*(<[^>]*>)")
        set(header "${CMAKE_MATCH_1}")
        foreach(bad ${forbidden_${layer}})
          string(FIND "${header}" "${bad}" at)
          if(at EQUAL 0)
            file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
            message("layer ${layer} may not use ${header}: ${rel}")
            math(EXPR violations "${violations} + 1")
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) break the layer rule")
endif()
message("layers: every include points down")
