# The page's files compressed once, at build time (cmake -P, from app/web/CMakeLists.txt):
# beside each file worth it, FILE.br (Brotli, the strongest level) and FILE.gz (gzip -9),
# which scripts/web serve sends to a browser that accepts them. A copy is made again only
# when its file is newer; copies whose file is gone (an older build's program) are removed.
find_program(BROTLI brotli REQUIRED)
find_program(GZIP gzip REQUIRED)
file(GLOB_RECURSE copies ${WWW}/*.br ${WWW}/*.gz)
foreach(copy IN LISTS copies)
  string(REGEX REPLACE "\\.(br|gz)$" "" original ${copy})
  if(NOT EXISTS ${original})
    file(REMOVE ${copy})
  endif()
endforeach()
file(GLOB_RECURSE files ${WWW}/*.js ${WWW}/*.wasm ${WWW}/*.data ${WWW}/*.html ${WWW}/*.ttf ${WWW}/*.webmanifest
     ${WWW}/*.toml ${WWW}/*.txt)
foreach(f IN LISTS files)
  file(SIZE ${f} size)
  if(size LESS 1024)  # a small answer gains less than its headers cost
    continue()
  endif()
  if(NOT EXISTS ${f}.br OR ${f} IS_NEWER_THAN ${f}.br)
    execute_process(COMMAND ${BROTLI} --best --force --keep --output=${f}.br ${f} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli could not compress ${f}")
    endif()
  endif()
  if(NOT EXISTS ${f}.gz OR ${f} IS_NEWER_THAN ${f}.gz)
    execute_process(COMMAND ${GZIP} -9 --no-name --stdout ${f} OUTPUT_FILE ${f}.gz RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${f}")
    endif()
  endif()
endforeach()
