# The programs of the system, read from programs.txt (a line each: the
# program's name and its folder; a line that starts with # is a comment):
# KX_PROGRAMS holds the names and KX_PROGRAM_DIRS the folders, in the same
# order. The tests get the names as testing/program_list.h.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/programs.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/programs.txt kx_program_lines)
set(KX_PROGRAMS)
set(KX_PROGRAM_DIRS)
foreach(line IN LISTS kx_program_lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^(kx-[a-z]+)[ \t]+([a-z]+)[ \t]*$")
    message(FATAL_ERROR "programs.txt: \"${line}\" is not a program's name and its folder")
  endif()
  list(APPEND KX_PROGRAMS ${CMAKE_MATCH_1})
  list(APPEND KX_PROGRAM_DIRS ${CMAKE_MATCH_2})
endforeach()
if(NOT KX_PROGRAMS)
  message(FATAL_ERROR "programs.txt names no program")
endif()

list(LENGTH KX_PROGRAMS kx_program_count)
set(kx_program_names "")
foreach(program IN LISTS KX_PROGRAMS)
  string(APPEND kx_program_names "    \"${program}\",\n")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/program_list.h.in ${CMAKE_BINARY_DIR}/generated/testing/program_list.h @ONLY)
