# The test programs of running games on a chosen window host. A program links the shared part of
# the run (HostRun.cpp) and exactly one host's side, so its host is chosen explicitly.

# A program on the Qt window host, offscreen: the sources of its folder, QtHostRun.cpp, the
# libraries given after LIBS and the environment given after ENVIRONMENT for every test;
# PRE_TEST finds the tests when they run instead of when the program is built.
function(kivo_add_qt_host_tests name)
  cmake_parse_arguments(T "PRE_TEST" "" "LIBS;ENVIRONMENT" ${ARGN})
  file(GLOB src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT src OR NOT TARGET kivo_platform_qt)
    return()
  endif()
  add_executable(${name} ${src} ${KIVO_ROOT}/tests/support/HostRun.cpp
                 ${KIVO_ROOT}/tests/support/QtHostRun.cpp)
  target_include_directories(${name} PRIVATE ${KIVO_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kivo_platform_qt kivo_engine kivo_tools
                        kivo_surface kivo_prefs kivo_resources kivo_platform kivo_core
                        Qt6::Widgets Qt6::Test GTest::gtest Threads::Threads)
  set(mode)
  if(T_PRE_TEST)
    set(mode DISCOVERY_MODE PRE_TEST)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${mode}
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "${T_ENVIRONMENT}")
endfunction()
