# The libraries of the browser build (emscripten): built from Debian's source packages by
# `scripts/web build` into DG_WEB_PREFIX, and offered under the same target names as the
# desktop's, so the engine layer's build files stay the same for both.
if(NOT DG_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs -DDG_WEB_PREFIX=<the libraries' folder> (scripts/web build sets it)")
endif()
set(DG_BENCH OFF)

function(dg_web_target name)
  cmake_parse_arguments(W "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(includes ${DG_WEB_PREFIX}/include)
  foreach(i IN LISTS W_INCLUDES)
    list(APPEND includes ${DG_WEB_PREFIX}/include/${i})
  endforeach()
  set(libs)
  foreach(l IN LISTS W_LIBS)
    list(APPEND libs ${DG_WEB_PREFIX}/lib/lib${l}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                        INTERFACE_LINK_LIBRARIES "${libs}" INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

# The page runs on one thread: the workers of the desktop build are browser callbacks there.
dg_web_target(Threads::Threads)
dg_web_target(nlohmann_json::nlohmann_json)
dg_web_target(spdlog::spdlog DEFINES SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY SPDLOG_NO_TLS)
dg_web_target(PkgConfig::TOMLPP)
dg_web_target(PkgConfig::SQLITE3 LIBS sqlite3)
dg_web_target(PkgConfig::PCRE2 LIBS pcre2-8 DEFINES PCRE2_STATIC)
dg_web_target(PkgConfig::SDL2 INCLUDES SDL2 LIBS SDL2_mixer SDL2_ttf freetype SDL2_image SDL2)
# The browser's own services stand in for these (fetch, a SHA-1 of our own, fonts shipped
# with the page).
dg_web_target(OpenSSL::Crypto)
dg_web_target(CURL::libcurl)
dg_web_target(PkgConfig::FONTCONFIG)
dg_web_target(PkgConfig::FRIBIDI)

# What the browser toolchain's C++ library lacks (cmake/web-compat), found before it.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-compat)
# emscripten defines `unix` as a macro; the game has a parameter of that name.
add_compile_options(-Uunix)
