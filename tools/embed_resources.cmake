# Writes a C++ source holding every resources/bitmaps/NNN.bmp and the icon file
# ICON_FILE as byte arrays, keyed by resource number.
file(GLOB bitmaps ${BITMAP_DIR}/*.bmp)
list(SORT bitmaps)
set(out "// Generated from resources/bitmaps and the icon file.\n#include \"resources/embedded_resources.h\"\n#include \"resources/ids.h\"\n\n")
set(table "")
set(count 0)
foreach(file ${bitmaps})
  get_filename_component(name ${file} NAME_WE)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  file(SIZE ${file} size)
  string(APPEND out "static const unsigned char bmp${name}[] = {${bytes}};\n")
  string(APPEND table "    {${name}, bmp${name}, ${size}},\n")
  math(EXPR count "${count} + 1")
endforeach()
file(READ ${ICON_FILE} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(SIZE ${ICON_FILE} size)
string(APPEND out "static const unsigned char mainIcon[] = {${bytes}};\n\n")
string(APPEND out "const EmbeddedResource embeddedBitmaps[] = {\n${table}};\n")
string(APPEND out "const int embeddedBitmapCount = ${count};\n")
string(APPEND out "const EmbeddedResource embeddedIcon = {MAIN_RESOURCE_ID, mainIcon, ${size}};\n")
file(WRITE ${OUTPUT} "${out}")
file(APPEND ${OUTPUT} "
const EmbeddedResource* FindEmbeddedBitmap(int id) {
    for (int i = 0; i < embeddedBitmapCount; ++i)
        if (embeddedBitmaps[i].id == id) return &embeddedBitmaps[i];
    return nullptr;
}
")
