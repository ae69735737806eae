# zv_add_decoder(<target> DIR <dir> NAME <name> SOURCES ...)
# Builds a decoder library at build/plugin/<dir>/<name>.so: the load list's layout.
# Only PsProtocolAnalystLoad is exported; the framework is bound inside the library.
function(zv_add_decoder target)
  cmake_parse_arguments(ARG "" "DIR;NAME" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zvdecoder)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugin/${ARG_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)
endfunction()
