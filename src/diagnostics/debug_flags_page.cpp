// The DEBUG FLAGS subpage of the debug windows: the seventeen debug flags and
// the timer with their map addresses and values, and the flag words of the
// input line. A label's address is the flag's address in the control address
// map, so "CB/CW/CL <that address> <value>" changes the flag. Runs on the CNC
// thread.
#include <cstddef>
#include <cstring>

#include "diagnostics/address_map.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_windows.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "screen/format.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

namespace {

// Shows the debug flags with their addresses and takes the words that set them. The table fixes
// one order for the whole page: indexes 0 to 4 are C1 to C5, 5 to 8 are S1 to S4, 9 to 16 are L1
// to L8, and 17 and 18 are the timer's start and stop. The snapshot fills values in that order,
// the comparison marks differences in changed, and the drawing uses the same indexes and clears
// the marks. Typed words bypass the records and write debug_variables, so a new value shows after
// the next snapshot.
constexpr size_t flag_offsets[19] = {
    offsetof(debug_variables_rec, debug_flagC1), offsetof(debug_variables_rec, debug_flagC2),
    offsetof(debug_variables_rec, debug_flagC3), offsetof(debug_variables_rec, debug_flagC4),
    offsetof(debug_variables_rec, debug_flagC5), offsetof(debug_variables_rec, debug_flagS1),
    offsetof(debug_variables_rec, debug_flagS2), offsetof(debug_variables_rec, debug_flagS3),
    offsetof(debug_variables_rec, debug_flagS4), offsetof(debug_variables_rec, debug_flagL1),
    offsetof(debug_variables_rec, debug_flagL2), offsetof(debug_variables_rec, debug_flagL3),
    offsetof(debug_variables_rec, debug_flagL4), offsetof(debug_variables_rec, debug_flagL5),
    offsetof(debug_variables_rec, debug_flagL6), offsetof(debug_variables_rec, debug_flagL7),
    offsetof(debug_variables_rec, debug_flagL8), offsetof(debug_variables_rec, debug_timer_start),
    offsetof(debug_variables_rec, debug_timer_stop),
};

void text_at(window_rec* w, int16_t x, int16_t y, const char* text) {
  draw_window_text(w, x, y, text, int16_t(std::strlen(text)));
}

}  // namespace

// There is no range check, so i must be 0 to 18; 5, for example, gives the address of S1.
uint32_t debug_flag_address(int i) { return ADDRESS_DEBUG_VARIABLES + uint32_t(flag_offsets[i]); }

void take_debug_flags_snapshot(debug_flags_rec* rec) {
  const debug_variables_rec& d = debug_variables;
  // Must list the fields in the order of flag_offsets, or a value would appear beside another
  // flag's address. The narrower C and S flags are widened with their sign.
  const int32_t v[19] = {d.debug_flagC1, d.debug_flagC2, d.debug_flagC3, d.debug_flagC4, d.debug_flagC5,
                         d.debug_flagS1, d.debug_flagS2, d.debug_flagS3, d.debug_flagS4,
                         d.debug_flagL1, d.debug_flagL2, d.debug_flagL3, d.debug_flagL4,
                         d.debug_flagL5, d.debug_flagL6, d.debug_flagL7, d.debug_flagL8,
                         d.debug_timer_start, d.debug_timer_stop};
  std::memcpy(rec->values, v, sizeof v);
}

int16_t compare_debug_flags(debug_flags_rec* live, const debug_flags_rec* shown) {
  // A record compared with itself could never show a change, so this case is told apart by -1.
  // Otherwise the result is 0, with or without differences.
  if (live == shown) return -1;
  for (int i = 0; i < 19; ++i)
    if (live->values[i] != shown->values[i]) live->changed[i] = -1;
  return 0;
}

void draw_debug_flags_labels(screen_window_rec* pane) {
  window_rec* w = &pane->window;
  set_window_opaque_text(w, 1);
  set_window_colour(w, 0);
  char text[64];
  text_at(w, 22, 45, "Characters: CB <mem add> <hex val>");
  for (int i = 0; i < 5; ++i) {
    format_string(text, "%d) debug_flagC%d(%08lx):", i + 1, i + 1, debug_flag_address(i));
    text_at(w, 22, int16_t(59 + 14 * i), text);
  }
  text_at(w, 22, 143, "Short: CW <mem add> <hex val> ");
  for (int i = 0; i < 4; ++i) {
    // The S flags begin at index 5 and the L flags at 9, behind the five C and four S flags.
    format_string(text, "%d) debug_flagS%d(%08lx):", i + 1, i + 1, debug_flag_address(5 + i));
    text_at(w, 22, int16_t(157 + 14 * i), text);
  }
  text_at(w, 322, 45, "Long: CL <mem add> <hex val> ");
  for (int i = 0; i < 8; ++i) {
    format_string(text, "%d) debug_flagL%d(%08lx):", i + 1, i + 1, debug_flag_address(9 + i));
    text_at(w, 322, int16_t(59 + 14 * i), text);
  }
  text_at(w, 322, 185, " Timer Start - set debug_flagL7");
  text_at(w, 322, 199, " Timer Stop  - set debug_flagL8");
  text_at(w, 322, 213, " Timer Start: ");
  text_at(w, 322, 227, " Timer Stop:  ");
  text_at(w, 322, 241, " Timer Diff:  ");
}

void draw_debug_flags_values(screen_window_rec* pane, debug_flags_rec* rec, int16_t full) {
  window_rec* w = &pane->window;
  set_window_opaque_text(w, 1);
  set_window_colour(w, 0);
  char text[32];
  // Leaves the marks alone, unlike a test that clears as it answers; they are all cleared together
  // at the end.
  auto due = [&](int i) { return full || rec->changed[i]; };
  for (int i = 0; i < 5; ++i)
    if (due(i)) {
      // The fixed width pads with blanks, and with opaque text these cover a longer number drawn
      // before: 5 after 100 is drawn with two leading blanks.
      format_string(text, "%3d", rec->values[i]);
      text_at(w, 280, int16_t(59 + 14 * i), text);
    }
  for (int i = 0; i < 4; ++i)
    if (due(5 + i)) {
      format_string(text, "%5d", rec->values[5 + i]);
      text_at(w, 265, int16_t(157 + 14 * i), text);
    }
  for (int i = 0; i < 8; ++i)
    if (due(9 + i)) {
      format_string(text, "%9ld", rec->values[9 + i]);
      text_at(w, 545, int16_t(59 + 14 * i), text);
    }
  // While L7 is 0 every drawing of the values zeroes the live timer words. The record is not
  // changed, so the figures drawn below are still those of the last snapshot.
  if (debug_variables.debug_flagL7 == 0) debug_variables.debug_timer_stop = debug_variables.debug_timer_start = 0;
  format_string(text, "%8ld", rec->values[17]);
  text_at(w, 500, 213, text);
  format_string(text, "%8ld", rec->values[18]);
  text_at(w, 500, 227, text);
  // The difference depends on both words, so a change in either redraws it: start 100 and stop 350
  // give 250.
  if (due(17) || due(18)) {
    format_string(text, "%8ld", rec->values[18] - rec->values[17]);
    text_at(w, 500, 241, text);
  }
  for (auto& c : rec->changed) c = 0;
}

int16_t filter_debug_flags_key(int16_t key) {
  if (key == KWRITE) {
    // Compares four characters only, so a longer line beginning with ZERO clears the flags too.
    if (std::strncmp(input_line, "ZERO", 4) == 0) {
      clear_debug_state();
      clear_input_line();
    }
    const char c0 = input_line[0], c1 = input_line[1];
    // Same ranges as in run_debug_words. Lines such as CB, CW or CL fail the digit test and stay
    // in the input line.
    if ((c0 == 'C' && c1 >= '1' && c1 <= '5') || (c0 == 'S' && c1 >= '1' && c1 <= '4') ||
        (c0 == 'L' && c1 >= '1' && c1 <= '8')) {
      set_debug_flag_from_text(c0, c1, input_line);
      clear_input_line();
    }
  }
  // KCANCEL leaves before the key words are cleared. Any other key is cleared from all three,
  // though its code is still returned to the caller.
  if (key == KCANCEL) return key;
  debug_window_key = 0;
  second_debug_window_key = 0;
  current_key = 0;
  return key;
}
