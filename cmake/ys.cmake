# ys_module(NAME SOURCES... DEPS ...): a static library of the engine layer, seen as <platform/NAME/...>.
function(ys_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(ys_${name} STATIC ${sources})
  target_include_directories(ys_${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(ys_${name} PUBLIC ${M_DEPS} PRIVATE ys_warnings ${M_PRIVATE_DEPS})
  target_compile_definitions(ys_${name} PUBLIC YS_CONTENT_DIR="${YS_CONTENT_DIR}")
endfunction()

# ys_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with CTest.
function(ys_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main ys_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "YS_TEST=1")
endfunction()
