// The tool change command and the pocket table: the checks of change_tool in
// their order and the tool-number rules by changer type, the GRAPHICS and
// same-tool cases, the staged large-tool pair's phases, the consistency check
// of the pocket codes with its wrap-around, the pocket selection with the
// staging of a large tool, and the walks that stay inside the tables when
// NUMBER OF TOOLS asks for more pockets than they hold.
#include "../interpreter/moves_support.h"

#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/travel_limits.h"
#include "offsets/pocket_table.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"

namespace {

struct ToolChangeCommand : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    install_english();
    reset_tool_changer_words();
    tool_in_spindle.store(1);
    current_display = DISPLAY_PROGRAM;
    run_state = 0;
    cycle_running = 0;
    restart_mode = 0;
    set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
    set_parameter_by_number(57, 0);
    set_parameter_by_number(315, 0);
    set_setting(SETTING_SKIP_SAME_TOOL_CHANGE, 0);
    set_setting(SETTING_M00_AFTER_M06, 0);
    for (int16_t axis : {AXIS_X, AXIS_Y}) {
      axis_minus_limit[axis] = -400000;
      axis_plus_limit[axis] = 0;
      set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, axis, 0);
    }
    clear_alarms_for_test();
    show_message("", 0);
  }
  void TearDown() override {
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 0);
    set_parameter_by_number(315, 0);
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    std::memset(pocket_flags, ' ', pocket_table_size);
    reset_tool_changer_words();
  }
  static void clear_alarms_for_test() {
    alarm_count = 0;
  }
  static int16_t queued() { return motion_queue_count.load(); }
  // The 't' words queued, in order.
  static std::string tool_words() {
    std::string s;
    for (int16_t i = motion_queue_read_index.load(); i != motion_queue_write_index.load(); i = next_queue_slot(i))
      if (motion_queue[i].letter == 't') s += (s.empty() ? "" : ",") + std::to_string(motion_queue[i].value);
    return s;
  }
  static bool stop_block_queued() {
    for (int16_t i = motion_queue_read_index.load(); i != motion_queue_write_index.load(); i = next_queue_slot(i))
      if (motion_queue[i].letter == 'M' && motion_queue[i].code == 32) return true;
    return false;
  }
  static bool alarm_posted(int16_t n) {
    for (int16_t i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
};

TEST_F(ToolChangeCommand, ToolNumbersByChangerType) {
  struct row {
    int16_t type, tool;
    const char* words;  // the 't' words queued, "" none
    bool invalid;       // "INVALID TOOL" shown
  };
  const row rows[] = {
      {2, 21, "1", false},    // a carousel wraps above NUMBER OF TOOLS
      {2, 0, "20", false},    // and below 1
      {6, 0, "", true},       // a side-mount changer refuses outside 1..200
      {6, 201, "", true},
      {5, -3, "", true},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " tool " << c.tool);
    reset_motion_queue();
    reset_tool_changer_words();
    show_message("", 0);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.type);
    current_display = DISPLAY_GRAPHICS;  // only the 't' word shows the number the change takes
    change_tool(c.tool);
    EXPECT_EQ(tool_words(), c.words);
    EXPECT_EQ(std::strstr(message_line_text, "INVALID TOOL") != nullptr, c.invalid) << message_line_text;
    if (c.invalid) {
      EXPECT_EQ(queued(), 0);
      EXPECT_EQ(invalid_tool_number, c.tool);
    }
  }
}

TEST_F(ToolChangeCommand, RefusalsAndSkipsQueueNothing) {
  struct row {
    const char* name;
    int16_t type;
    int32_t common_switch_1;
    int32_t x_tc, y_tc;  // counts; the travel is -400000..0
    int16_t unknown;     // current_tool_unknown
    int16_t alarm;       // 0: the change is queued
  };
  const row rows[] = {
      {"changer disabled", 2, CS1_DISABLE_TOOL_CHANGER, 0, 0, 0, ALARM_TOOL_CHANGER_DISABLED},
      {"X and Y beyond travel", 2, 0, -500000, 10, 0, ALARM_SUPER_TRAVEL_MULTIPLE_AXES},
      {"only X beyond travel", 2, 0, -500000, -1000, 0, 0},
      {"type 3 with the tool unknown", 3, 0, 0, 0, -1, ALARM_CURRENT_TOOL_UNKNOWN},
      {"type 1 with the tool unknown", 1, 0, 0, 0, -1, 0},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    reset_motion_queue();
    reset_tool_changer_words();
    clear_alarms_for_test();
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.type);
    set_parameter_by_number(57, c.common_switch_1);
    set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_X, c.x_tc);
    set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_Y, c.y_tc);
    current_tool_unknown = c.unknown;
    change_tool(5);
    if (c.alarm != 0) {
      EXPECT_TRUE(alarm_posted(c.alarm));
      EXPECT_EQ(queued(), 0);
    } else {
      EXPECT_EQ(alarm_count, 0);
      EXPECT_EQ(tool_words(), "5");
      EXPECT_EQ(current_tool_unknown, 0);
      EXPECT_EQ(commanded_tool, 5);
    }
  }
  // The type 3 changer keeps refusing until the recovery sets the tool.
  set_parameter_by_number(57, 0);
  set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_X, 0);
  set_axis_parameter(KIND_TOOL_CHANGE_OFFSET, AXIS_Y, 0);
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 3);
  current_tool_unknown = -1;
  for (int i = 0; i < 2; ++i) {
    reset_motion_queue();
    clear_alarms_for_test();
    change_tool(4);
    EXPECT_TRUE(alarm_posted(ALARM_CURRENT_TOOL_UNKNOWN));
    EXPECT_EQ(queued(), 0);
  }
}

TEST_F(ToolChangeCommand, SameToolWithSetting49QueuesNothingAtAll) {
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  set_setting(SETTING_SKIP_SAME_TOOL_CHANGE, 1);
  change_tool(7);
  EXPECT_GT(queued(), 0);
  reset_motion_queue();
  change_tool(7);
  EXPECT_EQ(queued(), 0);  // not even the coolant blocks
}

TEST_F(ToolChangeCommand, GraphicsQueuesOnlyTheToolWord) {
  struct row {
    int32_t setting_42;
    int16_t restart;     // restart_mode
    int16_t chain_flags; // tc_flags of the chain changer
    const char* words;
    bool stop;
  };
  const row rows[] = {
      {0, 0, 0, "6", false},
      {1, 0, 0, "6", true},   // with M00 AFTER M06 the stop block follows
      {0, -2, 0, "", false},  // the restart scan queues nothing
      {1, 0, 2, "", false},   // nor does an interrupted chain change
  };
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 2);
  for (const row& c : rows) {
    SCOPED_TRACE(testing::Message() << c.setting_42 << ' ' << c.restart << ' ' << c.chain_flags);
    reset_motion_queue();
    commanded_tool = 0;
    current_display = DISPLAY_GRAPHICS;
    set_setting(SETTING_M00_AFTER_M06, c.setting_42);
    restart_mode = c.restart;
    chain_tc_state.tc_flags = c.chain_flags;
    change_tool(6);
    EXPECT_EQ(tool_words(), c.words);
    EXPECT_EQ(stop_block_queued(), c.stop);
    EXPECT_EQ(queued(), int16_t((c.words[0] ? 1 : 0) + (c.stop ? 1 : 0)));
    EXPECT_EQ(commanded_tool, 6);
  }
  restart_mode = 0;
  chain_tc_state.tc_flags = 0;
}

TEST_F(ToolChangeCommand, StagedLargeToolPairRunsPhasesOneTwoZero) {
  // Type 5 carries no end blocks of its own; the pocket-step changer (type 7)
  // closes each change with queue_tc_end_blocks.
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 7);
  set_tc_phase(1);
  change_tool(3);  // the first change of the pair
  EXPECT_EQ(set_tc_phase(-1), 2);
  EXPECT_NE(sequence_block_marks & 1, 0) << "the marks stay for the second change";
  change_tool(4);  // the second change
  EXPECT_EQ(set_tc_phase(-1), 0);
  EXPECT_EQ(sequence_block_marks & 1, 0);
  EXPECT_EQ(force_machine_coordinates, 0);
  EXPECT_EQ(queued_sequence_kind, 0);
}

// POWER UP/RESTART with every axis zeroed loads the tool of TOOL AT POWER UP
// by the changer's own path; 0 stands for tool 1.
TEST_F(ToolChangeCommand, PowerUpRestartLoadsTheToolOfSetting81) {
  struct row {
    const char* name;
    int16_t type;
    int32_t setting_81;
    int16_t spindle;
    int32_t common_switch_5;
    const char* words;     // the 't' words queued (nullptr: not checked; the
                           // power-up check sets tool 1 on a changer off its mark)
    int16_t commanded;     // commanded_tool after it (the restart's modal
                           // reset makes the spindle's tool the commanded one
                           // when no change is queued)
    int16_t home_request;  // carousel_home_request after it
  };
  const row rows[] = {
      {"carousel, 0 is tool 1", 3, 0, 3, 0, "1", 1, 0},
      {"carousel, tool 4", 3, 4, 3, 0, "4", 4, 0},
      {"carousel, locked", 3, 0, 3, CS5_LOCK_OUT_KBD_TL_CHG, "", 3, 0},
      {"hydraulic restart, 0 is tool 1", 8, 0, 3, 0, "", 1, -1},
      {"hydraulic restart, tool 1 already in: the magazine homes", 8, 0, 1, 0, "", 1, -1},
      {"side-mount, 0 homes the carousel", 6, 0, 3, 0, "", 3, -1},
      {"manual changer", 9, 0, 3, 0, nullptr, 3, 0},
  };

  for (int16_t axis = 0; axis < 10; ++axis) axis_zeroed[axis].store(-1);
  for (int16_t p = 1; p <= 20; ++p) pocket_tool_table[p] = p;
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    clear_alarms_for_test();
    reset_motion_queue();
    reset_tool_changer_words();
    commanded_tool = 0;
    chain_tc_state = {};
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.type);
    set_parameter_by_number(737, c.common_switch_5);
    classify_tool_changer();
    set_setting(SETTING_TOOL_AT_POWER_UP, c.setting_81);
    tool_in_spindle.store(c.spindle);
    power_up_restart();
    if (c.words != nullptr) EXPECT_EQ(tool_words(), c.words);
    EXPECT_EQ(commanded_tool, c.commanded);
    EXPECT_EQ(carousel_home_request, c.home_request);
  }
  set_parameter_by_number(737, 0);
  for (int16_t axis = 0; axis < 10; ++axis) axis_zeroed[axis].store(0);
}

// --- the pocket table ---

struct PocketTable : ToolChangeCommand {
  static void set_codes(const char* s) {
    std::memset(pocket_flags, ' ', pocket_table_size);
    for (int p = 0; s[p]; ++p) pocket_flags[p] = s[p] == '_' ? ' ' : s[p];
  }
};

TEST_F(PocketTable, CheckWrapsRoundTheCarousel) {
  struct row {
    const char* codes;  // entry 0 (the spindle) first, then pockets 1..20
    bool extra_large;
    int16_t tool_in_dash;  // a tool put into the first '-' pocket
    int16_t result;
  };
  const row rows[] = {
      {"_L-_________________-", false, 0, 1},   // 'L' in 1: 20 and 2 are '-'
      {"_L-__________________", false, 0, -1},  // pocket 20 is not '-'
      {"_L-_________________-", false, 9, -1},  // a '-' pocket holding a tool
      {"_L-_______________-L-", false, 0, 1},   // two large tools 'L' in 1 and 19
      {"_L-_______________-L-", true, 0, -1},   // EXTRA-LARGE: 19 is pocket 1's second left neighbour
      {"_-_________________-L", false, 0, 1},   // 'L' in 20: 19 and 1 are '-'
      {"_l-_______________-L-", true, 0, -1},   // 'L' in 19 sees pocket 1 as its second right neighbour
  };
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 20);
  for (const row& c : rows) {
    SCOPED_TRACE(c.codes);
    clear_alarms_for_test();
    set_codes(c.codes);
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    if (c.tool_in_dash) pocket_tool_table[std::strchr(c.codes, '-') - c.codes] = c.tool_in_dash;
    set_parameter_by_number(315, c.extra_large ? CS4_EXTRA_LARGE_TOOLS : 0);
    EXPECT_EQ(check_pocket_table(), c.result);
    EXPECT_EQ(alarm_posted(ALARM_POCKET_TABLE_ERROR), c.result == -1);
  }
}

TEST_F(PocketTable, SelectionStagesALargeToolThroughTheReservedPocket) {
  struct row {
    int16_t type;
    const char* codes;     // spindle first
    int16_t target, staging;
    bool invalid;
  };
  // Tool 7 sits in pocket 5 ('H'); the spindle holds a large tool.
  const row rows[] = {
      {6, "L___-Hh-l-", 8, 5, false},   // the 'l' pocket first
      {6, "L___-Hh-__", 6, 5, false},   // else the 'h' pocket
      {6, "L____H____", 0, 0, true},    // no reserved pocket: "INVALID TOOL"
      {10, "L___-Hh-l-", 5, 0, false},  // the cage changer takes the tool's own pocket
      {6, "____-Hh-l-", 5, 0, false},   // no large tool in the spindle
  };
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 9);
  for (const row& c : rows) {
    SCOPED_TRACE(c.codes);
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, c.type);
    set_codes(c.codes);
    std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
    pocket_tool_table[0] = 1;
    pocket_tool_table[5] = 7;
    pocket_tool_table[6] = 3;
    pocket_tool_table[8] = 4;
    tc_target_pocket = 0;
    tc_staging_pocket = 0;
    invalid_tool_number = 0;
    show_message("", 0);
    select_tool_pocket(7, 0);
    EXPECT_EQ(tc_target_pocket, c.target);
    EXPECT_EQ(tc_staging_pocket, c.staging);
    EXPECT_EQ(invalid_tool_number, c.invalid ? 7 : 0);
  }
  // A parked fault blocks the selection.
  tc_target_pocket = -625;
  select_tool_pocket(7, 0);
  EXPECT_EQ(tc_target_pocket, -625);
}

TEST_F(PocketTable, WalksStayInsideTheTablesWithTwoHundredTools) {
  // NUMBER OF TOOLS 200 names one pocket more than the tables hold: the byte
  // after the last code belongs to the next table and is never read as a pocket.
  set_parameter_by_number(PAR_NUMBER_OF_TOOLS, 200);
  set_codes("_");
  std::memset(pocket_tool_table, 0, pocket_table_size * sizeof(int16_t));
  char* beyond = pocket_flags + pocket_table_size;
  const char kept = *beyond;
  *beyond = 'L';
  EXPECT_EQ(find_pocket_by_flag('L'), 0);
  EXPECT_EQ(check_pocket_table(), 1);
  *beyond = kept;
  pocket_tool_table[199] = 42;
  EXPECT_EQ(find_tool_pocket(42), 199);
  // A change to a pocket beyond the table reads it as an ordinary empty pocket.
  set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 6);
  tc_current_pocket = 3;
  pocket_flags[0] = 'L';
  set_codes("L");
  pocket_flags[1] = 'l';
  select_tool_pocket(0, 250);
  EXPECT_EQ(tc_target_pocket, 1);
  EXPECT_EQ(tc_staging_pocket, 250);
}

}  // namespace
