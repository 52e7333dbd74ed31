# Puts the page together in OUT_DIR from what emcc emitted in EMITTED_DIR
# (vorlax.js, vorlax.wasm): the script and the program under names that carry
# the build's version (a hash of what goes into the page), the page from the
# template SHELL with the start script BOOT written into it (so that a start
# that fails for want of the program's own files still says why), the
# service worker from WORKER and the manifest MANIFEST. Files of earlier
# versions go, so the folder holds one build.
#   cmake -DSHELL=... -DBOOT=... -DWORKER=... -DMANIFEST=... -DEMITTED_DIR=... -DOUT_DIR=...
#         -P assemble.cmake
cmake_minimum_required(VERSION 3.25) # "@NAME@" below is a plain text, not a variable
file(MAKE_DIRECTORY ${OUT_DIR})
set(hashes "")
foreach(input ${EMITTED_DIR}/vorlax.js ${EMITTED_DIR}/vorlax.wasm ${SHELL} ${BOOT} ${WORKER} ${MANIFEST})
  file(SHA256 ${input} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 12 version)
set(script vorlax-${version}.js)
set(wasm vorlax-${version}.wasm)

file(GLOB earlier ${OUT_DIR}/vorlax-*.js ${OUT_DIR}/vorlax-*.wasm ${OUT_DIR}/vorlax.js ${OUT_DIR}/vorlax.wasm)
list(REMOVE_ITEM earlier ${OUT_DIR}/${script} ${OUT_DIR}/${wasm})
if(earlier)
  file(REMOVE ${earlier})
endif()
file(COPY_FILE ${EMITTED_DIR}/vorlax.js ${OUT_DIR}/${script} ONLY_IF_DIFFERENT)
file(COPY_FILE ${EMITTED_DIR}/vorlax.wasm ${OUT_DIR}/${wasm} ONLY_IF_DIFFERENT)

function(write_from template output)
  file(READ ${template} text)
  file(READ ${BOOT} boot)
  string(REPLACE "@BOOT@" "${boot}" text "${text}")
  string(REPLACE "@SCRIPT@" "${script}" text "${text}")
  string(REPLACE "@WASM@" "${wasm}" text "${text}")
  string(REPLACE "@VERSION@" "${version}" text "${text}")
  file(WRITE ${output}.new "${text}")
  file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
  file(REMOVE ${output}.new)
endfunction()
write_from(${WORKER} ${OUT_DIR}/sw.js)
write_from(${MANIFEST} ${OUT_DIR}/vorlax.webmanifest)
# The page last: a server never offers a page whose files are not there yet.
write_from(${SHELL} ${OUT_DIR}/vorlax.html)
