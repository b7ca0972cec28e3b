# Links LIBS to TARGET.
function(dg_link_libs target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# The include folder of source folder src/FOLDER ("platform", "core", "panels"): a folder
# in the build tree that holds only a link named FOLDER to the source folder, so that
# "core/singleton.h" is found by the targets that link the library of src/core and by no
# other. One shared include folder for all of src/ would let any target include any
# header, and an include from a higher layer would build until the link failed, or not at
# all. Sets DG_INCLUDE_<FOLDER> in the caller.
function(dg_include_root folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${DG_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  string(TOUPPER ${folder} upper)
  set(DG_INCLUDE_${upper} ${root} PARENT_SCOPE)
endfunction()

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order,
# so a new library, test folder or benchmark never edits a shared build file.
# DIR is relative to the calling folder ("." for the calling folder itself).
function(dg_add_subdirs dir)
  get_filename_component(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ABSOLUTE)
  file(GLOB entries RELATIVE ${base} CONFIGURE_DEPENDS ${base}/*)
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${base}/${entry} AND EXISTS ${base}/${entry}/CMakeLists.txt)
      add_subdirectory(${base}/${entry})
    endif()
  endforeach()
endfunction()

# A GoogleTest program from every .cpp in the calling folder, linked to LIBS. Its tests
# carry the CTest LABELS given. A program labelled "threaded" (its tests start threads) is
# also a dependency of the target dg_threaded_tests, which the ThreadSanitizer build builds
# before it runs `ctest -L threaded`.
function(dg_test_program name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  dg_link_libs(${name} ${T_LIBS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${DG_SOURCE_DIR}/tests)
  set(properties TIMEOUT 300)
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  if("threaded" IN_LIST T_LABELS)
    if(NOT TARGET dg_threaded_tests)
      add_custom_target(dg_threaded_tests)
    endif()
    add_dependencies(dg_threaded_tests ${name})
  endif()
endfunction()

# A Google Benchmark program from every .cpp in the calling folder.
function(dg_bench_program name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  dg_link_libs(${name} ${B_LIBS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
endfunction()

# An engine-layer library dg_NAME from every .cpp in the calling folder, one of those
# dg_platform gathers; headers are included by their path below src/ ("platform/…").
function(dg_platform_library name)
  cmake_parse_arguments(P "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  dg_choose_twins(srcs)
  add_library(dg_${name} STATIC ${srcs})
  dg_include_root(platform)
  target_include_directories(dg_${name} PUBLIC ${DG_INCLUDE_PLATFORM})
  target_link_libraries(dg_${name} PUBLIC ${P_PUBLIC_LIBS} PRIVATE ${P_PRIVATE_LIBS})
  target_link_libraries(dg_platform INTERFACE dg_${name})
endfunction()

# The browser build's twins: X_web.cpp is built in place of X.cpp beside it when the build
# is for the web (emscripten), and left out of the desktop build.
function(dg_choose_twins var)
  set(chosen)
  foreach(f IN LISTS ${var})
    if(f MATCHES "_web\\.cpp$")
      if(EMSCRIPTEN)
        list(APPEND chosen ${f})
      endif()
    else()
      string(REGEX REPLACE "\\.cpp$" "_web.cpp" twin ${f})
      if(NOT (EMSCRIPTEN AND EXISTS ${twin}))
        list(APPEND chosen ${f})
      endif()
    endif()
  endforeach()
  set(${var} ${chosen} PARENT_SCOPE)
endfunction()
