// The fixture the lathe cycle-screen tests share: the conversational page in
// CONVERSATIONAL JOG with a sound program store, twelve tools with geometry
// offsets, inch dimensioning and no alarms, and the battery-backed image put
// back as the tests before found it. Each suite resets its own screens' words
// in reset_screen_words().
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/recorder.h"
#include "diagnostics/online_monitor.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/setting_numbers.h"
#include "interpreter/run_state.h"
#include "lathe/conversational/cycle_screens.h"
#include "offsets/offset_tables.h"
#include "screen/input_fields.h"
#include "screen/screen_pass.h"

struct cycle_screen_test : editor_test {
  // The battery-backed image as the tests before found it (parameters,
  // settings and offsets this fixture changes).
  std::vector<uint8_t> kept_image;
  // Resets the words of the screens the suite drives.
  virtual void reset_screen_words() = 0;
  void SetUp() override {
    kept_image.assign(bbu_image, bbu_image + bbu_image_size);
    // editor_test's set-up without its background ticker (the tick count is
    // shared with suites that step it themselves).
    pages_test::fresh_pages();
    empty_program_store();
    set_setting(SETTING_BACKGROUND_COLOR, 235);
    set_wide_program_layout();
    handle_cursor_count = jog_handle_count.load();
    directory_check_word = int16_t(~program_directory_crc());
    reset_conversational_page_words();
    reset_screen_words();
    set_setting(SETTING_DIMENSIONING, 0);
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 12);
    set_parameter_by_number(315, 0);
    for (int16_t t = 0; t < tool_offset_count; ++t) {
      tool_offset_table[TOOL_X_GEOMETRY][t] = 10000;
      tool_offset_table[TOOL_Z_GEOMETRY][t] = 5000;
    }
    debug_display_mode = 0;
    recorder_state = 0;
    cycle_running = 0;
    run_state = 0;
    clear_alarms();
    tool_changer_step = 0;
    machine_ready.store(1);
    current_page = PAGE_CONVERSATIONAL;
    operating_mode = MODE_CONV_JOG;
    set_viewport(390, 34, 630, 468);
    conversational_key = 0;
  }
  void TearDown() override {
    tick_count.store(0);
    tool_changer_step = 0;
    std::copy(kept_image.begin(), kept_image.end(), bbu_image);
  }
  static std::string mdi() { return blocks_text(program_offsets[0]); }
  static const char* label(const conv_field_slot_rec& s) { return static_cast<input_field_rec*>(s.widget)->label; }
};

// Each expected line of a screen's output (nullptr: not checked) against the line generated.
inline void expect_cycle_lines(const char* const* got, const char* const* want, int count) {
  for (int i = 0; i < count; ++i)
    if (want[i]) EXPECT_STREQ(got[i], want[i]) << "line " << i + 1;
}
