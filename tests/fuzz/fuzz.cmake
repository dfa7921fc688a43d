# libFuzzer harnesses, one per parser of outside input (ZELK_FUZZ=ON, clang).
# Each links the MILL control library built with the sanitizers; `fuzz_all`
# builds them all. tests/fuzz/run_fuzzers.sh runs them on their corpora.
# The functions of coverage_ignore.txt are compiled without coverage.
# Each harness is linked with a map (fuzz/fuzz_<harness>.map) and
# fuzz/host_objects.txt names the host's objects: the text harnesses find the
# control's RAM from them (tests/fuzz/ram_snapshot.h).
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/screen/fonts.cpp APPEND PROPERTY COMPILE_OPTIONS
             -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/tests/fuzz/coverage_ignore.txt)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/screen/fonts.cpp APPEND PROPERTY OBJECT_DEPENDS
             ${CMAKE_SOURCE_DIR}/tests/fuzz/coverage_ignore.txt)
set(ZELK_FUZZ_HARNESSES program_text block_parser update_file table_texts serial_texts language_file font_file picture serial_keypad file_server key_script online_monitor)
add_custom_target(fuzz_all)
file(GLOB_RECURSE zelk_host_sources RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/emulator/*.cpp)
set(zelk_host_objects "")
foreach(f IN LISTS zelk_host_sources)
  if(NOT f MATCHES "^src/emulator/(date_time|clock_chip|hw_hooks)\\.cpp$")
    get_filename_component(name ${f} NAME)
    string(APPEND zelk_host_objects "${name}.o\n")
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/fuzz/host_objects.txt "${zelk_host_objects}")
foreach(h IN LISTS ZELK_FUZZ_HARNESSES)
  add_executable(fuzz_${h} ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_${h}.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_options.cpp)
  target_link_libraries(fuzz_${h} PRIVATE zelk_mill)
  target_link_options(fuzz_${h} PRIVATE -fsanitize=fuzzer -Wl,-Map=${CMAKE_BINARY_DIR}/fuzz/fuzz_${h}.map)
  set_target_properties(fuzz_${h} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzz_all fuzz_${h})
endforeach()
