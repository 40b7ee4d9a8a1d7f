# One edition of the program from the one source: an OBJECT library with the
# program's code and resources (tests link it), and, once the program has its
# entry point, the program file B/<edition>/txrem with viewer.exe and the help
# file beside it.
#
#   txr_edition(NAME corvale NUMBER 1)

function(txr_edition)
  cmake_parse_arguments(ARG "" "NAME;NUMBER" "" ${ARGN})
  set(lib txr_${ARG_NAME})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
  add_library(${lib} OBJECT ${sources})
  target_compile_definitions(${lib} PUBLIC TXR_EDITION=${ARG_NUMBER})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${lib} PUBLIC win16 NWNETAPI)
  if(EXISTS ${CMAKE_SOURCE_DIR}/res/txrem.rc)
    w16_add_resources(TARGET ${lib} RC ${CMAKE_SOURCE_DIR}/res/txrem.rc
                      INCLUDE_DIRS ${CMAKE_SOURCE_DIR}/res/${ARG_NAME} ${CMAKE_SOURCE_DIR}/res ${CMAKE_SOURCE_DIR}/src)
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/src/txrem.def)
    w16_add_module_definition(TARGET ${lib} DEF ${CMAKE_SOURCE_DIR}/src/txrem.def
                              INCLUDE ${CMAKE_SOURCE_DIR}/src/txr.h)
  endif()

  set(dir ${CMAKE_BINARY_DIR}/${ARG_NAME})
  if(TXR_PROGRAM)
    add_executable(txrem_${ARG_NAME})
    set_target_properties(txrem_${ARG_NAME} PROPERTIES
      OUTPUT_NAME txrem
      RUNTIME_OUTPUT_DIRECTORY ${dir}
      # The same run path in the build tree and installed: the library folder
      # beside the edition's, and nothing that depends on the current directory.
      BUILD_WITH_INSTALL_RPATH ON
      INSTALL_RPATH "$ORIGIN/../lib")
    target_link_libraries(txrem_${ARG_NAME} PRIVATE ${lib} win16_main)
    if(TARGET win16_sdl)
      target_link_libraries(txrem_${ARG_NAME} PRIVATE win16_sdl)
    endif()
    add_dependencies(txrem_${ARG_NAME} viewer)
    add_custom_command(TARGET txrem_${ARG_NAME} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:viewer> ${dir}/viewer.exe
      VERBATIM)
    if(EXISTS ${CMAKE_SOURCE_DIR}/res/txr.hlp)
      add_custom_command(TARGET txrem_${ARG_NAME} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/res/txr.hlp ${dir}/txr.hlp
        VERBATIM)
    endif()
  endif()
endfunction()
