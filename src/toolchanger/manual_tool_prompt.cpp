// The manual tool change prompt of changer type 9: the change queues only the
// orientation, the Z move and the 't' block, the program stops, and a blinking
// prompt on the message line asks for the tool. The operator releases the old
// tool with TOOL RELEASE, puts the new one in and goes on with CYCLE START.
// The display task services the prompt every main-loop pass. CNC thread;
// nothing battery-backed.
#include "toolchanger/tool_changer.h"

#include <cstdio>
#include <cstring>

#include "emulator/tick_count.h"
#include "executive/devices/keypad_link.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/spindle.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

manual_tool_change_prompt_rec manual_tool_change_prompt_state;
int16_t graphics_tool_number;

namespace {

constexpr int16_t KEYPAD_SIGNAL_PROMPT = 30;  // the keypad's signal for the dark half of the blink

manual_tool_change_prompt_rec& prompt = manual_tool_change_prompt_state;

// Which half of the blink the message line shows: the line is written only
// when the half changes, so a refusal shown meanwhile stays readable.
enum class shown_half : int8_t { none, lit, dark };
shown_half shown = shown_half::none;

void set_text(const char* text) { std::snprintf(prompt.text, sizeof prompt.text, "%s", text); }

void set_insert_tool_text(int16_t tool) {
  std::snprintf(prompt.text, sizeof prompt.text, "%s %d", get_status_text(ST_INSERT_TOOL), int(tool));
}

// Actions 1 and 2: a prompt is never restarted while one is shown.
int16_t start(int16_t action) {
  if (prompt.phase != 0) return 0;
  prompt.kind = action == 1 ? 1 : 2;
  prompt.pending = 1;
  prompt.phase = 1;
  shown = shown_half::none;
  const int16_t tool = current_display == DISPLAY_GRAPHICS ? graphics_tool_number : tool_in_spindle.load();
  if (current_display == DISPLAY_GRAPHICS && prompt.kind == 1) set_text(get_message_text(MESSAGE_M00_AFTER_M06));
  else set_insert_tool_text(tool);
  return -1;
}

// Action 3: blink the text (16 ticks dark, 16 lit) and follow the release and CYCLE START.
int16_t service() {
  if (prompt.phase == 0) return 0;
  const bool dark = (tick_count.load(std::memory_order_relaxed) & 0x10) != 0;
  if (dark) {
    if (shown != shown_half::dark) show_message("", 0);
    if (prompt.blink == 0) set_keypad_signal_code(KEYPAD_SIGNAL_PROMPT);  // once per dark half
    prompt.blink = -1;
    shown = shown_half::dark;
  } else {
    if (shown != shown_half::lit) show_message(prompt.text, 0);
    prompt.blink = 0;
    shown = shown_half::lit;
  }
  if (prompt.phase == 1 && tool_release_state != 0) {
    if (prompt.kind == 1) {
      set_text(get_status_text(ST_CS_TO_CONTINUE));
      if (!dark) show_message(prompt.text, 0);
    }
    prompt.kind = 0;
    prompt.phase = 2;
  }
  if (prompt.phase == 1 || prompt.phase == 2) {
    if (prompt.pending == 0) {
      if (prompt.kind == 1) set_text("               ");
      prompt.phase = 0;
      show_message(prompt.text, 0);
      shown = shown_half::none;
    }
  } else {
    set_text("");
    show_message(prompt.text, 0);
    shown = shown_half::none;
  }
  return -1;
}

}  // namespace

int16_t manual_tool_change_prompt(int16_t action) {
  switch (action) {
    case 0:
      prompt.kind = 0;
      prompt.pending = 0;
      prompt.phase = 0;
      set_text("");
      show_message("", 0);
      shown = shown_half::none;
      return -1;
    case 1:
    case 2: return start(action);
    case 3: return service();
    case 4: prompt.pending = 0; return 0;
    case 5: return prompt.pending;
    default: return 0;
  }
}

int16_t accept_manual_tool_release() {
  if (tool_changer_type() != 9 || prompt.pending == 0) return 0;
  if (operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG || operating_mode == MODE_ZERO_RET) {
    show_message(get_message_text(MESSAGE_WRONG_MODE), 0);
    return 0;
  }
  if (tool_release_state != 0) return 0;
  tool_release_state = 1;  // the release sequence: pre-charge, unclamp, clamp again when the key is let go
  return -1;
}

void reset_manual_tool_prompt_words() {
  manual_tool_change_prompt_state = manual_tool_change_prompt_rec{};
  graphics_tool_number = 0;
  shown = shown_half::none;
}
