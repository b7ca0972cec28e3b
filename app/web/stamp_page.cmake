# The page's files under names of their content (cmake -P, from app/web/CMakeLists.txt):
# the program's .js, .wasm and .data are copied from PROGRAM_DIR into WWW as
# diamondgrove.<hash>.<ext>, older copies are removed, and index.html and sw.js are made
# from their templates with those names, their sizes and the build's id; LAZY_FACES names
# the faces downloaded when a text needs them ("fonts/a.<hash>.ttf|…"), which the service
# worker keeps like the program's files. A file whose name
# says its content can be cached for good; only index.html and sw.js are asked for again.
set(names)
set(build_id "")
foreach(ext js wasm data)
  set(program ${PROGRAM_DIR}/diamondgrove.${ext})
  file(SHA256 ${program} hash)
  string(SUBSTRING ${hash} 0 12 hash)
  set(name diamondgrove.${hash}.${ext})
  file(GLOB older ${WWW}/diamondgrove.*.${ext})
  foreach(f IN LISTS older)
    get_filename_component(n ${f} NAME)
    if(NOT n STREQUAL name)
      file(REMOVE ${f})
    endif()
  endforeach()
  if(NOT EXISTS ${WWW}/${name})
    file(COPY_FILE ${program} ${WWW}/${name})
  endif()
  file(SIZE ${program} size)
  string(TOUPPER ${ext} EXT)
  set(GAME_${EXT} ${name})
  set(GAME_${EXT}_BYTES ${size})
  string(APPEND build_id ${hash})
endforeach()
string(SHA256 BUILD_ID "${build_id}")
string(SUBSTRING ${BUILD_ID} 0 12 BUILD_ID)
set(LAZY_FACE_NAMES "")
if(LAZY_FACES)
  string(REPLACE "|" "\", \"" LAZY_FACE_NAMES "\"${LAZY_FACES}\"")
endif()
configure_file(${SOURCE_DIR}/index.html ${WWW}/index.html @ONLY)
configure_file(${SOURCE_DIR}/sw.js ${WWW}/sw.js @ONLY)
