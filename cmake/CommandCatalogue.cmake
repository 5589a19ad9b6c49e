# Writes the command catalogue of the RS-232 help document from the protocol's own code, so
# the document lists exactly what the editor sends and understands.
#
#   cmake -DHEADER=LCmd.h -DSOURCE=LCmd.cpp -DOUTPUT=CommandCatalogue.inc -P CommandCatalogue.cmake
#
# HEADER: the Address, Cmd, Code and Reply constants. SOURCE: one constructor per command
# class, `LCmd(address, Code::X)` followed by its Put8/16/24/32, PutBytes and PutPassword
# calls in wire order. The output holds one C++ initialiser per row:
#   {CatalogueKind::..., "Name", number, "CM_MCS_CLASS", "field:size|field:size"}
cmake_minimum_required(VERSION 3.25)

foreach(var HEADER SOURCE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CommandCatalogue.cmake: ${var} not given")
  endif()
endforeach()

file(READ "${HEADER}" header)
file(READ "${SOURCE}" source)
# Semicolons would split the texts into CMake lists.
string(REPLACE ";" "`" header "${header}")
string(REPLACE ";" "`" source "${source}")

set(rows "")

# The constants of one namespace of the header.
function(read_constants namespace out_names out_values)
  string(REGEX MATCH "namespace ${namespace} {[^}]*}" block "${header}")
  if(NOT block)
    message(FATAL_ERROR "CommandCatalogue.cmake: no namespace ${namespace} in ${HEADER}")
  endif()
  string(REGEX MATCHALL "constexpr uint8_t [A-Za-z0-9_]+ = [0-9]+" defs "${block}")
  set(names "")
  set(values "")
  foreach(def IN LISTS defs)
    string(REGEX REPLACE "constexpr uint8_t ([A-Za-z0-9_]+) = ([0-9]+)" "\\1" name "${def}")
    string(REGEX REPLACE "constexpr uint8_t ([A-Za-z0-9_]+) = ([0-9]+)" "\\2" value "${def}")
    list(APPEND names "${name}")
    list(APPEND values "${value}")
  endforeach()
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_values} "${values}" PARENT_SCOPE)
endfunction()

# A payload field's name: the first identifier of the argument, marked when only part of it
# goes out.
function(field_name expression out)
  string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*|[0-9]+" name "${expression}")
  if(expression MATCHES "&")
    set(name "${name} (low)")
  elseif(expression MATCHES ">>")
    set(name "${name} (high)")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# The classes: code constant -> class name and payload fields.
set(class_codes "")
string(REGEX MATCHALL
  "(CM_MCS_[A-Z0-9_]+)::CM_MCS_[A-Z0-9_]+\\(([^)]*)\\)[ \n]*:[ \n]*LCmd\\(address, Code::([A-Za-z0-9_]+)\\)[ \n]*{[^}]*}"
  constructors "${source}")
foreach(ctor IN LISTS constructors)
  string(REGEX REPLACE "^(CM_MCS_[A-Z0-9_]+)::.*" "\\1" class "${ctor}")
  string(REGEX REPLACE "^CM_MCS_[A-Z0-9_]+::CM_MCS_[A-Z0-9_]+\\(([^)]*)\\).*" "\\1" params "${ctor}")
  string(REGEX REPLACE ".*LCmd\\(address, Code::([A-Za-z0-9_]+)\\).*" "\\1" code "${ctor}")
  string(REGEX REPLACE ".*LCmd\\(address, Code::[A-Za-z0-9_]+\\)[ \n]*{" "" body "${ctor}")
  string(REGEX MATCHALL "Put(8|16|24|32|Bytes|Password)\\(([^`]*)\\)" calls "${body}")
  set(fields "")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^Put(8|16|24|32|Bytes|Password)\\(.*" "\\1" kind "${call}")
    string(REGEX REPLACE "^Put[A-Za-z0-9]+\\((.*)\\)$" "\\1" argument "${call}")
    if(kind STREQUAL "Password")
      set(field "password:4")
    elseif(kind STREQUAL "Bytes")
      field_name("${argument}" name)
      # A span of fixed extent in the parameter list gives the size; otherwise it varies.
      if(params MATCHES "std::span<const uint8_t, ([0-9]+)> ${name}")
        set(field "${name}:${CMAKE_MATCH_1}")
      else()
        set(field "${name}:n")
      endif()
    else()
      field_name("${argument}" name)
      math(EXPR bytes "${kind} / 8")
      set(field "${name}:${bytes}")
    endif()
    list(APPEND fields "${field}")
  endforeach()
  list(JOIN fields "|" joined)
  set(class_of_${code} "${class}")
  set(fields_of_${code} "${joined}")
  list(APPEND class_codes "${code}")
endforeach()
list(LENGTH class_codes class_count)
if(class_count EQUAL 0)
  message(FATAL_ERROR "CommandCatalogue.cmake: no command class found in ${SOURCE}")
endif()

set(out "// Generated at build time from LCmd.h and LCmd.cpp by cmake/CommandCatalogue.cmake.\n")

foreach(group Address Cmd Code Reply)
  read_constants(${group} names values)
  set(kind ${group})
  if(group STREQUAL "Cmd")
    set(kind Request)
  elseif(group STREQUAL "Code")
    set(kind Command)
  endif()
  foreach(name value IN ZIP_LISTS names values)
    set(class "")
    set(fields "")
    if(group STREQUAL "Cmd")
      set(class "CM_MCS_CMD")
    elseif(group STREQUAL "Code" AND DEFINED class_of_${name})
      set(class "${class_of_${name}}")
      set(fields "${fields_of_${name}}")
    endif()
    string(APPEND out "{CatalogueKind::${kind}, \"${name}\", ${value}, \"${class}\", \"${fields}\"},\n")
  endforeach()
endforeach()

# Rewrite only on change, so the editor is not rebuilt for nothing.
set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL out)
  file(WRITE "${OUTPUT}" "${out}")
endif()
