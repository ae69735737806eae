# Build speed: ccache when installed, and precompiled headers shared between the targets
# that include the same heavy headers (GoogleTest, Qt).
option(ZV_CCACHE "Compile through ccache when it is installed" ON)
option(ZV_PRECOMPILED_HEADERS "Precompile the GoogleTest and Qt headers" ON)

if(ZV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(ZV_CCACHE_PROGRAM ccache)
  if(ZV_CCACHE_PROGRAM)
    # Depend mode hashes the compiler's own dependency list instead of running the
    # preprocessor a second time, so an empty cache costs next to nothing; precompiled
    # headers are cacheable only with these relaxations.
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_DEPEND=true
                 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                 ${ZV_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()

# zv_add_header_set(<name> PIC <ON|OFF> LIBS <libs...> HEADERS <headers...>)
# An object library that only precompiles HEADERS, for other targets to reuse. A target
# reusing it must be compiled with the same position-independence setting.
function(zv_add_header_set name)
  cmake_parse_arguments(ARG "" "PIC" "LIBS;HEADERS" ${ARGN})
  if(NOT ZV_PRECOMPILED_HEADERS)
    return()
  endif()
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ${ARG_PIC})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# zv_use_header_set(<target> <name>)
function(zv_use_header_set target name)
  if(NOT ZV_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(pic ${name} POSITION_INDEPENDENT_CODE)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ${pic})
  target_precompile_headers(${target} REUSE_FROM ${name})
endfunction()
