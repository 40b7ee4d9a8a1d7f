# cmake -DDIRS="B;..." -P check_runpath.cmake
# No built program or library may search the current directory for a library.
include("${CMAKE_CURRENT_LIST_DIR}/runpath.cmake")
check_runpaths(${DIRS})
if(RUNPATH_CHECKED EQUAL 0)
  message(FATAL_ERROR "no ELF file found under ${DIRS}")
endif()
message(STATUS "${RUNPATH_CHECKED} programs and libraries read")
