// The lathe's tool usage count of a completed change, the gang tool and tool
// post sequences (codes 20 and 30 of command 49), the tool post's INSTALL
// TOOL prompt with the program hold it raises, and the usage limit of the
// tool at the working position. The sequences are the controller side (see
// turret_sequences.h); the prompt, hold and count run on the CNC thread.
#include <cstdio>

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/tailstock.h"
#include "lathe/devices/turret.h"
#include "lathe/devices/turret_sequences.h"
#include "lathe/devices/turret_steps.h"
#include "offsets/tool_life.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

int16_t tool_install_prompt_state;
int16_t tool_install_prompt_tool;

namespace {

constexpr int16_t usage_table_tools = 200;   // tool_usage_counts and its limits
constexpr int16_t off_turret_tools = 50;     // gang tooling and the tool post number their tools 1-50
constexpr int16_t method_gang = 1, method_tool_post = 2;
constexpr int16_t hold_for_operator = -2;    // machine_wait_state while the operator installs a tool
constexpr int16_t SETUP_TEXT_INSTALL_TOOL = 183;
constexpr int16_t prompt_cells = 16;
constexpr int32_t blink_bit = 0x20;          // 32 ticks shown, 32 blank
constexpr const char blank_15[] = "               ";
constexpr const char blank_16[] = "                ";

int16_t install_hold_flag;   // 1 while the prompt holds the program
int16_t install_hold_set;    // 1 when this hold set machine_wait_state
char prompt_text[32];

int16_t method() { return int16_t(get_setting(LSETTING_TOOL_CHANGE_METHOD)); }
bool motor_turret() { return tool_changer_type() == 2 || tool_changer_type() == 3; }

// 20, and step 1 of 30 up to the tool asked for.
int16_t start_gang_change() {
  count_tool_usage();
  turret_method_seen = method();
  return turret_command_tool();
}

int16_t gang_select(int16_t) {
  tool_in_spindle.store(start_gang_change());
  show_message(blank_15, 0);
  turret_change_display_flags = 0;
  return 1;
}

int16_t tool_post_change(int16_t start) {
  if (start) turret_device_step = 1;
  if (turret_device_step == 1) {
    set_tool_install_prompt(start_gang_change());
    turret_device_step = 2;
    return 0;
  }
  if (tool_install_prompt_state != 0) return 0;
  turret_change_display_flags = 0;
  return 1;
}

turret_step_fn gang_lookup(int32_t code) {
  if (code == TURRET_GANG_TOOL) return gang_select;
  if (code == TURRET_TOOL_POST) return tool_post_change;
  return nullptr;
}

void close_prompt() {
  tool_install_prompt_state = 0;
  tool_install_prompt_tool = 0;
  hold_for_tool_install(0);
  show_message(blank_16, 0);
}

}  // namespace

// --- gang tool and tool post ---

int16_t run_gang_tool_command(int32_t code) { return dispatch_turret_step(code, gang_lookup); }

// --- usage ---

void load_tool_life_limit() {
  const int16_t t = tool_in_spindle.load();
  tool_life_limit = t >= 1 && t <= usage_table_tools ? tool_usage_limits[t - 1] : int16_t(0);
}

int16_t count_tool_usage() {
  // Gang tools and the tool post number 50 tools; a turret its stations. The
  // usage table holds 200: a tool outside it counts nothing.
  const int16_t m = method();
  int32_t limit = motor_turret() && (m == method_gang || m == method_tool_post) ? off_turret_tools
                                                                               : par<PAR_NUMBER_OF_TOOLS>();
  if (limit > usage_table_tools) limit = usage_table_tools;
  const int16_t t = tool_in_spindle.load();
  if (t < 1 || t > limit) return 0;
  if (restart_scan_flag == 0 && manual_function_active == 0) {
    tool_usage_counts[t - 1] = int16_t((tool_usage_counts[t - 1] + 1) & 0x7FFF);
    ++tool_change_count;
    load_tool_life_limit();
  }
  const int16_t allowed = tool_usage_limits[t - 1];
  if (allowed != 0 && allowed <= tool_usage_counts[t - 1]) post_alarm(ALARM_TOOL_USAGE_ALARM);
  return 0;
}

// --- the tool post prompt ---

void set_tool_install_prompt(int16_t tool) {
  if (tool <= 0) {
    close_prompt();
    return;
  }
  tool_install_prompt_state = 1;
  tool_install_prompt_tool = tool;
  hold_for_tool_install(1);
}

int16_t take_installed_tool() {
  if (tool_install_prompt_state == 0) return 0;
  tool_in_spindle.store(tool_install_prompt_tool);
  close_prompt();
  show_message(blank_15, 0);
  return 1;
}

int16_t confirm_tool_install() { return motor_turret() ? take_installed_tool() : int16_t(0); }

void cancel_tool_install_prompt(int16_t tool) {
  if (motor_turret()) set_tool_install_prompt(tool);
}

void hold_for_tool_install(int16_t mode) {
  if (!motor_turret()) return;
  if (mode == 0) {
    install_hold_flag = 0;
  } else if (mode == 1) {
    install_hold_flag = 1;
    if (machine_wait_state == 0) install_hold_set = 1;
    machine_wait_state = hold_for_operator;
  } else if (install_hold_flag != 0 && method() == method_tool_post) {
    machine_wait_state = hold_for_operator;
  } else {
    if (install_hold_set != 0) machine_wait_state = 0;
    install_hold_flag = 0;
    install_hold_set = 0;
  }
}

void draw_tool_install_prompt() {
  if (method() != method_tool_post) return;
  const int16_t row = int16_t(get_screen_metric(4) - 2);
  if (tool_install_prompt_state == 1)
    std::snprintf(prompt_text, sizeof prompt_text, "%s%2d ", get_setup_page_text(SETUP_TEXT_INSTALL_TOOL),
                  tool_install_prompt_tool);
  if (tool_install_prompt_state == 0) return;
  char field[prompt_cells + 1];
  std::snprintf(field, sizeof field, "%-16.16s",
                (tick_count.load(std::memory_order_relaxed) & blink_bit) ? prompt_text : "");
  goto_text_cell(0, row);
  put_text(field);
}

void reset_tool_install_words() {
  tool_install_prompt_state = 0;
  tool_install_prompt_tool = 0;
  install_hold_flag = 0;
  install_hold_set = 0;
  prompt_text[0] = 0;
}
