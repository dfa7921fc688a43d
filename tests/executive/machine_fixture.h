// A clean machine for the machine-core tests: fresh RAM, an all-zero
// battery-backed image, empty input and output images, an idle mailbox, no alarm, tick 0,
// an empty program store, and helpers that set parameters by number and record the mailbox posts.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/mode_words.h"
#include "executive/units.h"
#include "executive/control_ram.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "program/directory.h"

struct machine_test : ::testing::Test {
  void SetUp() override {
    reset_control_ram();
    std::memset(bbu_image, 0, bbu_image_size);
    clear_program_memory();  // a sound, empty program store
    clear_key_queue();
    tick_count.store(0);
    pending_fault_alarm.store(0);
    estop_pressed_word.store(0);
    for (auto* w : {&input_word, &input_word_2, &output_word, &output_word_2, &spindle_drive_status_word,
                    &spindle_drive_command_word, &board2_status_word, &m2_input_word, &encoder_z_word})
      w->store(0);
    if constexpr (is_mill) input_word.store(input_bit_draw_bar_closed);  // the tool clamped, as on a healthy mill
    for (auto& w : controller_status_words) w.store(0);
    for (auto& w : axis_status_words) w.store(0);
    for (auto& z : axis_zeroed) z.store(0);  // no axis zeroed until a test says so
    second_board_present.store(0);
    prepare_controller_command(0);
    controller_mailbox.pending.store(0);
    for (int16_t& k : controller_mailbox.axis_kind) k = 0;
    for (int32_t& p : controller_mailbox.param) p = 0;
    controller_device_command.store(0);
    machine_ready.store(0);
    operating_mode = MODE_MEM;
    current_display = 0;
  }
  static void parameter(int16_t number, int32_t value) { set_parameter(parameter_slot(number), value); }
  static void axis_par(int16_t kind, int16_t axis, int32_t value) { set_axis_parameter(kind, axis, value); }
  // Sets input n (1..32) of the first input word.
  static void input_on(int16_t n) { input_word.fetch_or(1u << (31 - input_bit_map[n])); }
  static bool alarm_listed(int16_t n) {
    for (int16_t i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
};
