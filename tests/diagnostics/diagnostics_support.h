// Shared set-up of the diagnostics tests: fresh control RAM and a white
// screen with the built-in fonts and English texts, a plain machine (no
// option bits, no changers, no second board), and the controller-side words
// cleared.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "../screen/pages_support.h"
#include "config.h"
#include "emulator/host.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "screen/lang_texts.h"
#include "toolchanger/tool_changer.h"

namespace diag_test {

inline void clear_controller_words() {
  for (auto& w : analog_registers) w.store(0);
  for (auto& w : controller_status_words) w.store(0);
  for (auto& w : board2_axis_input_words) w.store(0);
  for (auto& b : relay_state_bytes) b.store(0);
  output15_state_byte.store(0);
  vibration_sensor_register.store(0);
  spindle_speed_word.store(0);
  spindle_z_channel_flag.store(0);
  indexer_status_word.store(0);
  controller_motion_state.store(0);
  second_board_present.store(0);
  input_word.store(0);
  input_word_2.store(0);
  output_word.store(0);
  output_word_2.store(0);
  m2_input_word.store(0);
  board2_status_word.store(0);
  tool_in_spindle.store(0);
}

inline void plain_machine() {
  pages_test::fresh_pages();
  clear_controller_words();
  for (int16_t number : {57, 209, 278, 315, 737, 734, 352, 740}) set_parameter_by_number(number, 0);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
  set_parameter_by_number(PAR_PALLET_CHANGER_TYPE, 0);
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
  for (int16_t a = 0; a < 3; ++a) set_axis_parameter(KIND_SPARE_2, a, 0);
  if constexpr (is_mill) tc_class = 0;
  std::snprintf(software_id_text, sizeof software_id_text, "*Z4W");
}

inline void type_input(const char* text) {
  std::strcpy(input_line, text);
  input_line_length = int16_t(std::strlen(text));
}

// Text cells of a row from column `col`, `count` cells.
inline std::string cells(int row, int col, int count) {
  std::string s = pages_test::text_row(row);
  s.resize(128, ' ');
  return s.substr(size_t(col), size_t(count));
}

}  // namespace diag_test
