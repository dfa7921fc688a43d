# The three built-in fonts (resources 3000, 3001, 3002), converted at build
# time from the public-domain X11 misc-fixed BDF fonts in resources/fonts by
# tools/font_convert.cpp. Included by tools/resources.cmake.
#
#   3000 zfixed14:  8 x 14 cell from misc-fixed 7x14 (baseline as in the source)
#   3001 zfixed17: 10 x 17 cell from misc-fixed 9x15 (one blank row above)
#   3002 zfixed20: 12 x 20 cell from misc-fixed 10x20 (one blank column on the left)

set(ZELK_LANGUAGE_FONT_NAME "zfixed14")

if(NOT TARGET zelk_fontconv)
  add_executable(zelk_fontconv ${CMAKE_SOURCE_DIR}/tools/font_convert.cpp)
  set_target_properties(zelk_fontconv PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()

set(ZELK_FONT_OUT ${CMAKE_BINARY_DIR}/resources/fonts)
file(MAKE_DIRECTORY ${ZELK_FONT_OUT})

# number  output    name      source       cell  left top metric face
set(ZELK_FONT_TABLE
  "3000|zfixed14|fixed-7x14|8|14|0|0|11|Misc Fixed 7x14"
  "3001|zfixed17|fixed-9x15|10|17|0|1|13|Misc Fixed 9x15"
  "3002|zfixed20|fixed-10x20|12|20|1|0|15|Misc Fixed 10x20")

foreach(line IN LISTS ZELK_FONT_TABLE)
  string(REPLACE "|" ";" row "${line}")
  list(GET row 0 number)
  list(GET row 1 name)
  list(GET row 2 source)
  list(GET row 3 width)
  list(GET row 4 height)
  list(GET row 5 left)
  list(GET row 6 top)
  list(GET row 7 metric)
  list(GET row 8 face)
  set(bdf ${CMAKE_SOURCE_DIR}/resources/fonts/${source}.bdf)
  set(out ${ZELK_FONT_OUT}/r${number}.bin)
  add_custom_command(OUTPUT ${out}
    COMMAND zelk_fontconv ${bdf} ${out} ${name} ${width} ${height} ${left} ${top} ${metric} ${face}
    DEPENDS zelk_fontconv ${bdf}
    COMMENT "Converting font ${source} into resource ${number}"
    VERBATIM)
  zelk_add_resource(${number} ${out})
endforeach()
