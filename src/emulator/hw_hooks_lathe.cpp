// The LATHE's board hooks that the MILL does not have. On the host each is
// empty: the control calls it where the lathe's hardware would act, so a
// hardware layer can be put behind it.
#include "emulator/hw_hooks.h"

// Forwards the lathe's output commands to output_hook_observer_hw as a hook number and two words,
// and drops them when no observer is set. Nothing is stored here, so no hook depends on an earlier
// call. The remaining hooks do nothing or return a constant.
void notify_secondary_spindle_stop_hw() {}
void set_spindle_scale_hw(int16_t percent) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_SPINDLE_SCALE, percent, 0);
}
int32_t get_spindle_speed_reference_hw(int16_t) { return 1; }
void set_subspindle_speed_hw(int16_t speed) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_SUB_SPINDLE_SPEED, speed, 0);
}
void write_analog_output_a_hw(int32_t value) {
  // The observer takes 16 bits, so a value outside int16_t wraps: 40000 arrives as -25536.
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_ANALOG_A, int16_t(value), 1);
}
void write_analog_output_b_hw(int32_t value) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_ANALOG_B, int16_t(value), 1);
}
void clear_analog_output_a_hw() {
  // The final 0 tells a clear from a written value of 0, which reports 1 there.
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_ANALOG_A, 0, 0);
}
void clear_analog_output_b_hw() {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_ANALOG_B, 0, 0);
}
void write_board2_output_relay_hw(int16_t output, int16_t on) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_BOARD2_RELAY, output, on);
}
void write_spindle_speed_hw(int16_t spindle, int16_t value, int16_t on) {
  // The spindle number reaches the observer only through the hook number; anything but 2 counts as
  // spindle 1.
  const int16_t hook = spindle == 2 ? OUTPUT_HOOK_TAP_SPEED_2 : OUTPUT_HOOK_TAP_SPEED_1;
  if (output_hook_observer_hw) output_hook_observer_hw(hook, value, on);
}
void spindle_position_hook_hw(int16_t value) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_SPINDLE_POSITION, value, 1);
}
void sub_spindle_position_hook_hw(int16_t value) {
  // Both position hooks share one hook number, so the last argument names the spindle, 2 here, and
  // is no on/off state.
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_SPINDLE_POSITION, value, 2);
}
void write_sub_spindle_output_hw(int16_t output, int16_t on) {
  if (output_hook_observer_hw) output_hook_observer_hw(OUTPUT_HOOK_SUB_SPINDLE_RELAY, output, on);
}
// Both words keep their old contents, so a caller must set them before reading them.
void read_debug_counters_hw(int32_t*, int32_t*) {}
void servo_tick_hw() {}
void servo_power_off_hw() {}
void loader_hw_1() {}
void loader_hw_2() {}
void file_server_hw() {}
