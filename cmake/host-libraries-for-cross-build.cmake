# The cross-build's third-party code, taken from the build machine's Debian
# packages: CLI11 and nlohmann-json are header-only, GoogleTest is built from
# its sources (libgtest-dev). The headers are copied into the build folder, so
# the cross-compiler is never pointed at the host's /usr/include, whose C
# library headers would shadow its own.
set(KWX_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where the host's CLI11 and nlohmann-json headers are")
set(KWX_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")

set(staged ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder CLI nlohmann)
  if(NOT EXISTS ${KWX_HOST_INCLUDE_DIR}/${folder})
    message(FATAL_ERROR "${KWX_HOST_INCLUDE_DIR}/${folder} is missing: install libcli11-dev and nlohmann-json3-dev")
  endif()
  file(COPY ${KWX_HOST_INCLUDE_DIR}/${folder} DESTINATION ${staged})
endforeach()

add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${staged})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${staged})
set(CLI11_FOUND TRUE)
set(nlohmann_json_FOUND TRUE)

if(KWX_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KWX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # The sources define GTest::gtest and GTest::gtest_main themselves.
  set(GTest_FOUND TRUE)
endif()
