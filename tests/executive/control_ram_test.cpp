// The RAM reset: words of every kind of area, dirtied, come back to their
// values at program start; battery-backed memory and the words the other
// threads share keep theirs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "config.h"
#include "diagnostics/online_monitor.h"
#include "emulator/date_time.h"
#include "emulator/memory_images.h"
#include "executive/alarms.h"
#include "executive/control_ram.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/main_loop.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/startup.h"
#include "interpreter/graphics_view.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_state.h"
#include "interpreter/run_tracking.h"
#include "program/block_store.h"
#include "program/editor_commands.h"
#include "screen/draw_primitives.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "screen/languages.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "offsets/pocket_table.h"
#include "toolchanger/tool_changer.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/xmodem.h"

namespace {

// Checks reset_control_ram by spoiling global words, calling it once and reading the words back.
// The table pairs, for each row, a lambda that spoils one word or a small group with one that
// tests for the start value, and the first test runs the whole table around a single reset. The
// other two tests set their words by hand, because some of these must survive the call. There is
// no fixture, so whatever the reset keeps stays in the process for later tests unless the test
// itself puts it back.
struct ram_case {
  // Printed when the row fails; the failed expression alone reads the same for every row.
  const char* word;
  // Has to store something other than the start value, or the row would pass even if the reset did
  // nothing.
  std::function<void()> dirty;
  // Compares against literals instead of a snapshot taken beforehand, so a changed start value has
  // to be changed here too.
  std::function<bool()> at_start;
};

// Many start values are not zero, so merely clearing memory would fail: feed_override goes 100 to
// 50 and must return to 100, and current_display must return to -1. Rows with several words join
// them with &&, so a failure names the row but not which word was wrong. The language row copies
// 10 characters without a terminator, and its strcmp then needs the full padded name back.
const ram_case cases[] = {
    {"alarm_list", [] { alarm_list[0] = 105, alarm_count = 1; }, [] { return alarm_list[0] == 0 && alarm_count == 0; }},
    {"operating_mode", [] { operating_mode = MODE_JOG; }, [] { return operating_mode == 0; }},
    {"current_display", [] { current_display = DISPLAY_ALARMS; }, [] { return current_display == -1; }},
    {"feed_override", [] { feed_override = 50; }, [] { return feed_override == 100; }},
    {"rapid_override_pct", [] { rapid_override_pct = 25; }, [] { return rapid_override_pct == 100; }},
    {"warmup_period", [] { warmup_period = 3000; }, [] { return warmup_period == -1; }},
    {"sleep_picture_x", [] { sleep_picture_x = 470; }, [] { return sleep_picture_x == 10; }},
    {"busy_lamp_state", [] { busy_lamp_state = -2; }, [] { return busy_lamp_state == 0; }},
    {"modal_codes_kept", [] { modal_codes_kept[3] = 91; }, [] { return modal_codes_kept[3] == 90; }},
    {"tool_path_view_state", [] { tool_path_view_state.scale_x = 7; },
     [] { return tool_path_view_state.scale_x == 128; }},
    {"block_selection", [] { block_selection.number = 12; },
     [] { return block_selection.number == no_selection_mark; }},
    {"undo_index", [] { undo_index = 4; }, [] { return undo_index == 0; }},
    {"measured_program", [] { measured_program = {6, 40, 30, 46, 9000}; },
     [] { return measured_program.start == -1 && measured_program.used_end == 0; }},
    {"view_rect_table", [] { view_rect_table[1].y1 = 600; }, [] { return view_rect_table[1].y1 == 307; }},
    {"language_names", [] { std::memcpy(language_names[0], "GERMAN    ", 10); },
     [] { return std::strcmp(language_names[0], "ENGLISH   ") == 0 && language_names[1][0] == 0; }},
    {"font_count", [] { font_count = 3; }, [] { return font_count == 0 && current_font == nullptr; }},
    {"current_graphics_driver", [] { current_graphics_driver = &frame_buffer_driver; },
     [] { return current_graphics_driver == nullptr; }},
    {"screen_window_table", [] { screen_window_table[15].init_hook = nullptr, screen_window_table[15].drawn = 255; },
     [] { return screen_window_table[15].init_hook != nullptr && screen_window_table[15].drawn == 0; }},
    {"current_page", [] { current_page = 7, previous_page = 3; },
     [] { return current_page == PAGE_ALARM && previous_page == -1; }},
    {"popup_depth", [] { popup_depth = 2; }, [] { return popup_depth == 0; }},
    {"message_line_text", [] { std::strcpy(message_line_text, "NO TOOL"); }, [] { return message_line_text[0] == 0; }},
    {"clock_base_tick", [] { clock_base_tick = 900; }, [] { return clock_base_tick == 0; }},
    {"disk_received_bytes", [] { disk_received_bytes = 512; }, [] { return disk_received_bytes == 0; }},
    {"jog_rate", [] { jog_rate = 3; }, [] { return jog_rate == 0; }},
    {"monitor_held_byte", [] { monitor_held_byte = 'C'; }, [] { return monitor_held_byte == -1; }},
    {"copy_loading_file", [] { copy_loading_file = -1; }, [] { return copy_loading_file == 0; }},
    {"xm_tx_retries", [] { xm_tx_retries = 4, xm_tx_heard = -1, xm_rx_heard = -1; },
     [] { return xm_tx_retries == 0 && xm_tx_heard == 0 && xm_rx_heard == 0; }},
};

}  // namespace

TEST(ControlRam, EveryKindOfWordComesBackToItsStartValue) {
  // The whole table is spoiled before the one reset, so no row can lean on a neighbour that still
  // holds its start value.
  for (const ram_case& c : cases) c.dirty();
  reset_control_ram();
  // EXPECT lets the loop go on after a failure, so one run lists every word that did not come
  // back.
  for (const ram_case& c : cases) EXPECT_TRUE(c.at_start()) << c.word;
}

TEST(ControlRam, ToolChangerWordsOfTheMillAreReset) {
  // Outside a template both branches are still compiled, so these names must exist in a lathe
  // build too; there the test passes without checking anything.
  if constexpr (is_mill) {
    tc_sequence_step = 5;
    staging_tool = 7;
    tc_change_active = 1;
    carousel_request = 4;
    tc_manual_state = 20;
    // Set among the words that must clear, so one call has to tell the two kinds apart.
    pocket_flags[3] = 'L';  // battery-backed: kept
    chain_tc_hold = 1;
    chain_tc_state.arm_tool = 9;  // battery-backed: kept
    reset_control_ram();
    EXPECT_EQ(tc_sequence_step, 0);
    EXPECT_EQ(staging_tool, 0);
    EXPECT_EQ(tc_change_active, 0);
    EXPECT_EQ(carousel_request, 0);
    EXPECT_EQ(tc_manual_state, 0);
    EXPECT_EQ(pocket_flags[3], 'L');
    EXPECT_EQ(chain_tc_hold, 0);
    EXPECT_EQ(chain_tc_state.arm_tool, 9);
    // The reset leaves this word alone, so the 9 would otherwise carry over into later tests.
    chain_tc_state.arm_tool = 0;
  }
}

TEST(ControlRam, MemoryImagesAndSharedWordsKeepTheirValues) {
  // Nonzero patterns make a wrongly cleared image visible; one byte of each image stands as a
  // sample.
  bbu_image[100] = 0x5A;
  flash_image[100] = 0x33;
  pending_fault_alarm.store(107);  // E-STOP's alarm from the UI thread
  controller_mailbox.pending.store(1);
  input_word.store(0x40);
  reset_control_ram();
  EXPECT_EQ(bbu_image[100], 0x5A);
  EXPECT_EQ(flash_image[100], 0x33);
  EXPECT_EQ(pending_fault_alarm.load(), 107);
  EXPECT_EQ(controller_mailbox.pending.load(), 1);
  EXPECT_EQ(input_word.load(), 0x40u);
  // Another reset would not clear these, so they are zeroed by hand. The checks above are EXPECT,
  // not ASSERT, so this runs even after one fails.
  bbu_image[100] = 0;
  flash_image[100] = 0;
  pending_fault_alarm.store(0);
  controller_mailbox.pending.store(0);
  input_word.store(0);
}
