// One of the parts loader's set-up screens (GRID PATTERN, LOAD TO CHUCK,
// UNLOAD FROM CHUCK, RUN MODE) driven through its tab handler: typed input,
// keys, the focused slot, the field values and the macro variables behind them.
#pragma once
#include <cstring>
#include <string>

#include "cycle_screen_support.h"
#include "conversational/conversational.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/loader_setup.h"

template <auto handler, auto& slot, auto& fields, auto& values>
struct loader_screen_test : cycle_screen_test {
  static void type(const char* text) {
    clear_input_line();
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  // One pass of the screen with key; enter() is the pass that opens it.
  static void pass(int16_t key) {
    conversational_key = key;
    handler(0);
  }
  static void enter() {
    conversational_key = 0;
    handler(-1);
  }
  static void focus(int16_t s) { slot = &fields[s]; }
  static void write(int16_t s, const char* text) {
    focus(s);
    type(text);
    pass(KWRITE);
  }
  static int16_t focused() { return int16_t(slot - fields); }
  static int32_t value(int16_t s) { return values[s]; }
  static int16_t greyed(int16_t s) { return static_cast<input_field_rec*>(fields[s].widget)->greyed; }
  static float var(int16_t n) { return *loader_variable(n); }
  static std::string message() { return conv_message_shown ? conv_message_kept_text : ""; }
};
