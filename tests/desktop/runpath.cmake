# check_runpaths(DIR...): every ELF program and shared library under the
# folders has a run path (RUNPATH or RPATH) of absolute or $ORIGIN-anchored
# elements only: an empty or relative element makes the loader search the
# current directory. Fails naming each offender; sets RUNPATH_CHECKED to the
# number of ELF files with a dynamic section that were read. Paths that match
# RUNPATH_SKIP (a regular expression) are passed over.
function(check_runpaths)
  find_program(READELF readelf REQUIRED)
  set(bad "")
  set(checked 0)
  foreach(dir IN LISTS ARGN)
    # Regular files only (tests leave sockets and short-lived copies in a
    # build tree); programs and libraries are executable or named *.so*.
    execute_process(COMMAND find "${dir}" -type f "(" -perm -u+x -o -name "*.so*" ")" -not -path "*/CMakeFiles/*"
                    OUTPUT_VARIABLE listing ERROR_QUIET)
    string(REPLACE "\n" ";" files "${listing}")
    foreach(file IN LISTS files)
      if(file STREQUAL "" OR (RUNPATH_SKIP AND file MATCHES "${RUNPATH_SKIP}"))
        continue()
      endif()
      # Not an ELF file, or gone since it was listed: nothing to read.
      execute_process(COMMAND "${READELF}" -d "${file}" OUTPUT_VARIABLE dynamic ERROR_QUIET RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "Dynamic section")
        continue()
      endif()
      math(EXPR checked "${checked} + 1")
      string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
      foreach(entry IN LISTS entries)
        string(REGEX REPLACE ".*\\[([^]]*)\\]" "\\1" path "${entry}")
        # foreach(IN LISTS) keeps the empty elements, which are the point.
        string(REPLACE ":" ";" elements "${path}")
        foreach(element IN LISTS elements)
          if(NOT element MATCHES "^(/|\\$ORIGIN(/|$)|\\$\\{ORIGIN\\}(/|$))")
            string(APPEND bad "  ${file}: [${path}] has the element '${element}'\n")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  if(bad)
    message(FATAL_ERROR "run paths that search the current directory:\n${bad}")
  endif()
  set(RUNPATH_CHECKED ${checked} PARENT_SCOPE)
endfunction()
