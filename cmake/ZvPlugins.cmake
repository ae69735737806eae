# zv_add_decoder(<target> DIR <dir> NAME <name> SOURCES ...)
# Builds a decoder library at build/plugin/<dir>/<name>.so: the load list's layout.
# Only PsProtocolAnalystLoad is exported; the framework is bound inside the library.
# Every decoder target is listed in the global property ZV_DECODER_TARGETS, so programs
# that load all decoders can depend on them.
function(zv_add_decoder target)
  cmake_parse_arguments(ARG "" "DIR;NAME" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY ZV_DECODER_TARGETS ${target})
  target_link_libraries(${target} PRIVATE zvdecoder)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugin/${ARG_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  install(TARGETS ${target} LIBRARY DESTINATION ${ZV_INSTALL_PLUGIN_DIR}/${ARG_DIR})
  # In a fuzzing build the coverage and sanitizer hooks come from the fuzz program.
  if(NOT ZV_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
