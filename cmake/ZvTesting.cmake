# zv_add_test(<target> SOURCES ... [LIBS ...])
# A GoogleTest executable in build*/tests/, so that ../plugin/ holds the built decoders,
# with every test run as its own CTest case (its own process: the engine is process-wide).
find_package(GTest REQUIRED)
include(GoogleTest)

# The headers every test includes, compiled once; GUI tests get Qt's as well.
zv_add_header_set(zvtestheaders PIC OFF LIBS GTest::gtest GTest::gmock
                  HEADERS <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory> <cstring>)
if(ZV_BUILD_GUI)
  # Not QtTest: its headers read a macro that differs from folder to folder.
  zv_add_header_set(zvguitestheaders PIC OFF LIBS GTest::gtest GTest::gmock Qt6::Widgets
                    HEADERS <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory> <cstring> <QtWidgets>)
endif()
set(ZV_GUI_LIBRARIES zvguitestsupport zvwidgets zvcharts zvanalysis zvoptions zvgenerator zvapp)

# GCC 12's LeakSanitizer can crash in its own tracer at exit ("Tracer caught signal 11",
# a bogus "DTLS" range) when decoder libraries with thread-local storage were loaded; it
# depends on the memory layout, not on a leak. Without its __tls_get_addr interception
# the leak check still runs.
set(ZV_TEST_ENVIRONMENT "")
if(ZV_SANITIZE)
  set(ZV_TEST_ENVIRONMENT "ASAN_OPTIONS=intercept_tls_get_addr=0")
endif()

function(zv_add_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zvtestsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(header_set zvtestheaders)
  foreach(lib ${ARG_LIBS})
    if(lib IN_LIST ZV_GUI_LIBRARIES)
      set(header_set zvguitestheaders)
    endif()
  endforeach()
  zv_use_header_set(${target} ${header_set})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "${ZV_TEST_ENVIRONMENT}")
endfunction()
