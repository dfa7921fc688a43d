# libFuzzer harnesses, one per parser of outside input (ZELK_FUZZ=ON, clang).
# Each links the MILL control library built with the sanitizers; `fuzz_all`
# builds them all. tests/fuzz/run_fuzzers.sh runs them on their corpora.
# The functions of coverage_ignore.txt are compiled without coverage.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/screen/fonts.cpp APPEND PROPERTY COMPILE_OPTIONS
             -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/tests/fuzz/coverage_ignore.txt)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/screen/fonts.cpp APPEND PROPERTY OBJECT_DEPENDS
             ${CMAKE_SOURCE_DIR}/tests/fuzz/coverage_ignore.txt)
set(ZELK_FUZZ_HARNESSES program_text block_parser update_file table_texts serial_texts language_file font_file picture serial_keypad file_server key_script online_monitor)
add_custom_target(fuzz_all)
foreach(h IN LISTS ZELK_FUZZ_HARNESSES)
  add_executable(fuzz_${h} ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_${h}.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_options.cpp)
  target_link_libraries(fuzz_${h} PRIVATE zelk_mill)
  target_link_options(fuzz_${h} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${h} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzz_all fuzz_${h})
endforeach()
