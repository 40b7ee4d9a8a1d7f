# Compiling resource scripts and module definitions with the platform's own
# resource compiler (win16/rc). Both produce C++ that registers the tables
# with the platform when the program starts; the sources are added to TARGET,
# which must be an executable or an OBJECT library so that nothing is dropped.
#
#   w16_add_resources(TARGET t RC file.rc [INCLUDE_DIRS d...] [DEFINES N=V...])
#   w16_add_module_definition(TARGET t DEF file.def INCLUDE header.h)

function(w16_add_resources)
  cmake_parse_arguments(ARG "" "TARGET;RC;NAME" "INCLUDE_DIRS;DEFINES" ${ARGN})
  if(NOT ARG_NAME)
    get_filename_component(ARG_NAME "${ARG_RC}" NAME_WE)
  endif()
  get_filename_component(rc "${ARG_RC}" ABSOLUTE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_${ARG_NAME}_res.cpp")
  set(args)
  foreach(d IN LISTS ARG_INCLUDE_DIRS)
    get_filename_component(d "${d}" ABSOLUTE)
    list(APPEND args -I "${d}")
  endforeach()
  foreach(d IN LISTS ARG_DEFINES)
    list(APPEND args -D "${d}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND w16rc ${args} --depfile "${out}.d" -o "${out}" "${rc}"
    DEPENDS w16rc "${rc}"
    DEPFILE "${out}.d"
    COMMENT "Compiling resources ${ARG_RC}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE "${out}")
endfunction()

function(w16_add_module_definition)
  cmake_parse_arguments(ARG "" "TARGET;DEF;INCLUDE" "" ${ARGN})
  get_filename_component(def "${ARG_DEF}" ABSOLUTE)
  get_filename_component(inc "${ARG_INCLUDE}" ABSOLUTE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_def.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND w16rc --def "${def}" --include "${inc}" -o "${out}"
    DEPENDS w16rc "${def}"
    COMMENT "Reading module definition ${ARG_DEF}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE "${out}")
endfunction()
