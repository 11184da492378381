# A small tree laid out as the project is, for the include check's own test (copied in as its
# CMakeLists.txt): two platform layers, two services, two app folders and a test folder, built
# the way the project builds.
cmake_minimum_required(VERSION 3.25)
project(fixture LANGUAGES CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
include(cmake/IncludeRules.cmake)
# A library for each folder of the platform (a case of the test may add folders).
file(GLOB layers LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/platform/*)
foreach(dir ${layers})
  get_filename_component(layer ${dir} NAME)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(kp_${layer} STATIC ${srcs})
  target_include_directories(kp_${layer} PUBLIC ${CMAKE_SOURCE_DIR}/platform)
endforeach()
target_link_libraries(kp_uikit PUBLIC kp_foundation)
target_link_libraries(kp_web PUBLIC kp_net)
file(GLOB_RECURSE app_srcs CONFIGURE_DEPENDS src/*.cpp)
add_library(kp_app STATIC ${app_srcs})
target_include_directories(kp_app PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kp_app PUBLIC kp_uikit kp_web)
file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS tests/*.cpp)
add_executable(kp_tests ${test_srcs})
target_link_libraries(kp_tests PRIVATE kp_uikit)
# What the test's cases add to the build.
include(${CMAKE_SOURCE_DIR}/cases.cmake OPTIONAL)
set(KP_INCLUDE_RULES_FILES ${CMAKE_SOURCE_DIR}/include-rules.txt)
kp_include_rules_setup()
