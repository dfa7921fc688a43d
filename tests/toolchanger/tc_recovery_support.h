// Helpers of the recovery wizards' tests: the screen's text, typed answers,
// posted alarms and the queued blocks in a compact form.
#pragma once
#include <string>

#include "../screen/pages_support.h"
#include "../support/changer_driver.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/check_words.h"
#include "executive/input_line.h"
#include "executive/machine_state.h"
#include "interpreter/motion_queue.h"
#include "program/program_memory.h"
#include "toolchanger/tool_changer.h"

namespace tc_recovery_test {

inline bool screen_shows(const std::string& text) {
  for (const auto& row : screen_text_map)
    if (std::string(row, sizeof row).find(text) != std::string::npos) return true;
  return false;
}

// The text of cells col .. col+width-1 of a row.
inline std::string screen_cells(int16_t row, int16_t col, int16_t width) {
  return std::string(screen_text_map[row] + col, size_t(width));
}

inline void type_line(const char* text) {
  clear_input_line();
  for (const char* p = text; *p; ++p) input_line[input_line_length++] = *p;
  input_line[input_line_length] = 0;
}

// The start of a recovery fixture: fresh pages, a sound program directory
// and the changer type set and classified; the type it replaced is returned
// for the tear-down.
inline int32_t start_recovery_fixture(changer_driver& d, int32_t changer_type) {
  pages_test::fresh_pages();
  directory_check_word = int16_t(~program_directory_crc());
  const int32_t saved = par<PAR_TOOL_CHANGER_TYPE>();
  d.set_param(PAR_TOOL_CHANGER_TYPE, changer_type);
  classify_tool_changer();
  return saved;
}

// The machine state a recovery fixture starts from: ready, no alarms, no
// typed line, an empty motion queue and the mode selector in AUTO.
inline void ready_machine_for_recovery(changer_driver& d) {
  machine_ready.store(1);
  alarm_count = 0;
  clear_input_line();
  reset_motion_queue();
  d.set_pendant_switches(0xf);
}

inline bool alarm_listed(int16_t n) {
  for (int16_t i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

// The queued blocks in order: device codes of 'T' 180 blocks, "M<out>/<sub>"
// for output blocks, "H" for a home block, "t" for the tool number, "m" for
// a move.
inline std::string queued() {
  std::string s;
  for (int16_t i = motion_queue_read_index.load(); i != motion_queue_write_index.load(); i = next_queue_slot(i)) {
    motion_block_rec& r = motion_queue[i];
    std::string c;
    if (r.letter == 'T' && r.value == DEVICE_COMMAND_180) c = std::to_string(block_parameter_a(r));
    else if (r.letter == 'M') c = "M" + std::to_string(r.value / 256) + "/" + std::to_string(r.value % 256);
    else if (r.letter == 'T') c = "T" + std::to_string(r.value);
    else if (r.letter) c = std::string(1, r.letter);
    else c = "m";
    s += (s.empty() ? "" : " ") + c;
  }
  return s;
}

}  // namespace tc_recovery_test
