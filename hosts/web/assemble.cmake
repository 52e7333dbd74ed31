# Puts the page together in OUT_DIR from what emcc emitted in EMITTED_DIR
# (vorlax.js, vorlax.wasm): the page from the template SHELL with the start
# script BOOT written into it, so that a start that fails for want of the
# program's own files still says why.
#   cmake -DSHELL=... -DBOOT=... -DEMITTED_DIR=... -DOUT_DIR=... -P assemble.cmake
cmake_minimum_required(VERSION 3.25) # "@NAME@" below is a plain text, not a variable
file(MAKE_DIRECTORY ${OUT_DIR})
set(script vorlax.js)
set(wasm vorlax.wasm)
file(COPY_FILE ${EMITTED_DIR}/${script} ${OUT_DIR}/${script} ONLY_IF_DIFFERENT)
file(COPY_FILE ${EMITTED_DIR}/${wasm} ${OUT_DIR}/${wasm} ONLY_IF_DIFFERENT)
file(READ ${SHELL} page)
file(READ ${BOOT} boot)
string(REPLACE "@BOOT@" "${boot}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
string(REPLACE "@WASM@" "${wasm}" page "${page}")
file(WRITE ${OUT_DIR}/vorlax.html.new "${page}")
file(COPY_FILE ${OUT_DIR}/vorlax.html.new ${OUT_DIR}/vorlax.html ONLY_IF_DIFFERENT)
file(REMOVE ${OUT_DIR}/vorlax.html.new)
