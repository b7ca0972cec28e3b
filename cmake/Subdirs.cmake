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
function(dg_add_subdirs dir)
  file(GLOB entries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${entry}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${entry}/CMakeLists.txt)
      add_subdirectory(${dir}/${entry})
    endif()
  endforeach()
endfunction()

# A GoogleTest program from every .cpp in the calling folder, linked to LIBS.
function(dg_test_program name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  dg_link_libs(${name} ${T_LIBS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${DG_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# A Google Benchmark program from every .cpp in the calling folder.
function(dg_bench_program name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  dg_link_libs(${name} ${B_LIBS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
endfunction()

# An engine-layer library dg_NAME from every .cpp in the calling folder; headers are
# included as "platform/NAME/…".
function(dg_platform_library name)
  cmake_parse_arguments(P "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(dg_${name} STATIC ${srcs})
  dg_include_root(platform)
  target_include_directories(dg_${name} PUBLIC ${DG_INCLUDE_PLATFORM})
  target_link_libraries(dg_${name} PUBLIC ${P_PUBLIC_LIBS} PRIVATE ${P_PRIVATE_LIBS})
endfunction()
