# The distribution's hardening flags (what dpkg-buildflags gives a Debian 12 package with
# hardening=+all, and what hardening-check looks for): stack protector and stack clash
# protection, control-flow protection where the processor has it, fortified C library
# calls, format checks, position-independent executables, and a read-only relocation table
# bound at start-up (full RELRO, immediate binding). On for every native build but the sanitised ones, so the programs the
# tests run are the programs the packages ship; the sanitisers bring checks of their own
# and do not mix with the fortified calls.
option(DG_HARDENING "Build with the distribution's hardening flags" ON)
set(DG_HARDENED OFF)  # whether this build has them: the package tests need it
if(DG_HARDENING AND NOT (DG_SANITIZE OR DG_TSAN OR DG_FUZZ OR EMSCRIPTEN))
  set(DG_HARDENED ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fcf-protection DG_HAS_CF_PROTECTION)
  if(DG_HAS_CF_PROTECTION)
    add_compile_options(-fcf-protection)
  endif()
  # Fortification needs an optimised build; a -O0 debug build goes without it.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
