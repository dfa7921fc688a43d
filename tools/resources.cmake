# Generated resources: the data we author under resources/ turned into the
# binary formats the control reads, and embedded in each configuration's
# program so that find_host_resource(number, &size) finds them by number.
#
# Contract (for this file and the files it includes):
#   zelk_add_resources(TARGET CFG)
#       Called by the top CMakeLists.txt once per configuration (CFG is MILL
#       or LATHE) with the configuration's control library. Builds the
#       generator (tools/resgen.cpp), generates this configuration's resources
#       into ${CMAKE_BINARY_DIR}/resources/<cfg>/ and adds one generated C++
#       source that holds all of them (table `host_resources`) to TARGET.
#   zelk_add_resource(NUMBER FILE [CONFIG MILL|LATHE] [DEPENDS dep...])
#       Adds FILE as resource NUMBER (for one configuration, or both when
#       CONFIG is left out). FILE may be the output of an add_custom_command
#       of this directory; list that output or its target in DEPENDS. Call it
#       from a file included here (tools/fonts.cmake is included when present)
#       or any time before zelk_add_resources runs. A number given twice for a
#       configuration stops the generator with an error.
#   ZELK_LANGUAGE_FONT_NAME
#       Name field of the built-in 14-pixel font; the English block names it
#       as its font. A font file set included here may set it.
#   ZELK_RESGEN
#       Path of the generator executable (target zelk_resgen), for other
#       generators that want its picture or marker commands.
#
# Resources made here, both configurations:
#   2000 "__T__END" marker   2001 built-in engraving program slot
#   2002 "__T__FLS" marker   2003 English language block (per configuration)
#   2004 "__ZELK__FEND__" marker   2005 bitmap container (30 pictures)
#   257, 258, 259 built-in planar pictures (screen saver, start-up, notice)
# Not embedded, for tests: test8.bin and test16.bin (synthetic 8-bit and
# 16-bit language blocks) beside the generated resources.

set(ZELK_RES_SOURCE ${CMAKE_SOURCE_DIR}/resources)
if(NOT DEFINED ZELK_LANGUAGE_FONT_NAME)
  set(ZELK_LANGUAGE_FONT_NAME "zfixed14")
endif()

if(NOT TARGET zelk_resgen)
  add_executable(zelk_resgen ${CMAKE_SOURCE_DIR}/tools/resgen.cpp)
  target_include_directories(zelk_resgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(zelk_resgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()
set(ZELK_RESGEN $<TARGET_FILE:zelk_resgen>)

function(zelk_add_resource number file)
  cmake_parse_arguments(ARG "" "CONFIG" "DEPENDS" ${ARGN})
  if(ARG_CONFIG)
    set(cfgs ${ARG_CONFIG})
  else()
    set(cfgs MILL LATHE)
  endif()
  foreach(cfg IN LISTS cfgs)
    set_property(GLOBAL APPEND PROPERTY ZELK_RESOURCES_${cfg} "${number}=${file}")
    set_property(GLOBAL APPEND PROPERTY ZELK_RESOURCE_DEPENDS_${cfg} ${file} ${ARG_DEPENDS})
  endforeach()
endfunction()

function(zelk_add_resources target cfg)
  string(TOLOWER ${cfg} lc)
  set(out ${CMAKE_BINARY_DIR}/resources/${lc})
  file(MAKE_DIRECTORY ${out})
  set(texts ${ZELK_RES_SOURCE}/texts)
  set(pics ${ZELK_RES_SOURCE}/pictures)

  # Marker records and the engraving program slot.
  add_custom_command(OUTPUT ${out}/r2000.bin ${out}/r2002.bin ${out}/r2004.bin
    COMMAND zelk_resgen marker "__T__END" ${out}/r2000.bin
    COMMAND zelk_resgen marker "__T__FLS" ${out}/r2002.bin
    COMMAND zelk_resgen marker "__ZELK__FEND__" ${out}/r2004.bin
    DEPENDS zelk_resgen VERBATIM)
  set(engraving ${ZELK_RES_SOURCE}/programs/engraving.txt)
  if(EXISTS ${engraving})
    add_custom_command(OUTPUT ${out}/r2001.bin
      COMMAND zelk_resgen program ${out}/r2001.bin ${engraving}
      DEPENDS zelk_resgen ${engraving} VERBATIM)
  else()
    add_custom_command(OUTPUT ${out}/r2001.bin
      COMMAND zelk_resgen program ${out}/r2001.bin
      DEPENDS zelk_resgen VERBATIM)
  endif()

  # The English block: the LATHE table is the MILL table with its own texts over it.
  if(cfg STREQUAL "MILL")
    set(tables ${texts}/english.txt)
  else()
    set(tables ${texts}/english_lathe.txt --inherit ${texts}/english.txt)
  endif()
  add_custom_command(OUTPUT ${out}/r2003.bin
    COMMAND zelk_resgen language ${cfg} ${out}/r2003.bin ${tables} --font-name ${ZELK_LANGUAGE_FONT_NAME}
    DEPENDS zelk_resgen ${texts}/english.txt ${texts}/english_lathe.txt VERBATIM)
  add_custom_command(OUTPUT ${out}/test8.bin ${out}/test16.bin
    COMMAND zelk_resgen synthetic8 ${cfg} ${out}/test8.bin
    COMMAND zelk_resgen synthetic16 ${cfg} ${out}/test16.bin
    DEPENDS zelk_resgen VERBATIM)

  # Pictures.
  file(GLOB picture_sources CONFIGURE_DEPENDS ${pics}/*.txt)
  add_custom_command(OUTPUT ${out}/r2005.bin ${out}/r257.bin ${out}/r258.bin ${out}/r259.bin
    COMMAND zelk_resgen container ${pics}/container.txt ${out}/r2005.bin
    COMMAND zelk_resgen planar ${pics}/screen_saver.txt ${out}/r257.bin
    COMMAND zelk_resgen planar ${pics}/startup.txt ${out}/r258.bin
    COMMAND zelk_resgen planar ${pics}/not_zeroed.txt ${out}/r259.bin
    DEPENDS zelk_resgen ${picture_sources} VERBATIM)

  set(list 2000=${out}/r2000.bin 2001=${out}/r2001.bin 2002=${out}/r2002.bin 2003=${out}/r2003.bin
           2004=${out}/r2004.bin 2005=${out}/r2005.bin 257=${out}/r257.bin 258=${out}/r258.bin
           259=${out}/r259.bin)
  set(deps ${out}/r2000.bin ${out}/r2001.bin ${out}/r2003.bin ${out}/r2005.bin ${out}/test8.bin)
  get_property(extra GLOBAL PROPERTY ZELK_RESOURCES_${cfg})
  get_property(extra_deps GLOBAL PROPERTY ZELK_RESOURCE_DEPENDS_${cfg})
  list(APPEND list ${extra})
  list(APPEND deps ${extra_deps})

  add_custom_command(OUTPUT ${out}/resources_${lc}.cpp
    COMMAND zelk_resgen embed ${cfg} ${out}/resources_${lc}.cpp ${list}
    DEPENDS zelk_resgen ${deps} VERBATIM)
  target_sources(${target} PRIVATE ${out}/resources_${lc}.cpp)
endfunction()

include(${CMAKE_SOURCE_DIR}/tools/fonts.cmake OPTIONAL)
