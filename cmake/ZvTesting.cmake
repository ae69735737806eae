# zv_add_test(<target> SOURCES ... [LIBS ...])
# A GoogleTest executable in build*/tests/, so that ../plugin/ holds the built decoders,
# with every test run as its own CTest case (its own process: the engine is process-wide).
find_package(GTest REQUIRED)
include(GoogleTest)

function(zv_add_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zvtestsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
