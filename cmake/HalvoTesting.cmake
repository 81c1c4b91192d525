# GoogleTest: Debian's libgtest-dev on the native build, Debian's googletest
# sources built with the cross compiler for the Windows build.
if(WIN32)
  include(FetchContent)
  set(FETCHCONTENT_FULLY_DISCONNECTED ON)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  FetchContent_Declare(googletest SOURCE_DIR /usr/src/googletest)
  FetchContent_MakeAvailable(googletest)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# The common program files folder that the shipped product's own query finds
# is one for the whole build: Wine's registry value CommonFilesDir on Windows,
# the fixed HALVO_NATIVE_COMMON_FILES_DIR natively. Every test that takes it
# over holds this ctest resource lock.
if(WIN32)
  set(HALVO_COMMON_FILES_LOCK wine_registry)
else()
  set(HALVO_COMMON_FILES_LOCK common_files_dir)
endif()

# halvo_add_gtest(NAME SOURCES ... [LIBS ...] [PROPERTIES ...])
# One test executable; its cases are listed when ctest runs (under Wine on
# the Windows build, through the cross-compiling emulator).
function(halvo_add_gtest name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main halvo_warnings)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${arg_PROPERTIES})
endfunction()

# halvo_add_export_test(NAME TARGET)
# A test that TARGET's file exports exactly the names in the target's
# HALVO_EXPORTS property, each once, and nothing without a name: read with
# objdump -p from the PE file on the Windows build, with nm -D from the
# shared object natively (cmake/check_exports.cmake).
function(halvo_add_export_test name target)
  if(WIN32)
    set(format pe)
    set(tool ${CMAKE_OBJDUMP})
  else()
    set(format elf)
    set(tool ${CMAKE_NM})
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -DFORMAT=${format} -DTOOL=${tool}
            "-DEXPECTED=$<JOIN:$<TARGET_PROPERTY:${target},HALVO_EXPORTS>,$<COMMA>>"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
endfunction()
