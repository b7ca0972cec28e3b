# Links LIBS to TARGET. The game library is linked whole: its components register
# themselves by name from static initialisers that nothing else references.
function(dg_link_libs target)
  foreach(lib IN LISTS ARGN)
    if(lib STREQUAL "dg_game")
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,dg_game>")
    else()
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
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
  target_include_directories(dg_${name} PUBLIC ${DG_SOURCE_DIR}/src)
  target_link_libraries(dg_${name} PUBLIC ${P_PUBLIC_LIBS} PRIVATE ${P_PRIVATE_LIBS})
endfunction()
