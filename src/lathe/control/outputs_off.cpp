// The lathe's output switch-off (CNC thread): RESET keeps output 7 and a
// simple tailstock, the emergency stop and the power faults switch all.
// Every output goes through the host's output hook.
#include "emulator/hw_hooks.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/power_up.h"
#include "executive/switch_bits.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/device_services.h"

namespace {
void off(int16_t output) { write_output_relay_hw(output, 0); }
}  // namespace

void stop_machine_outputs(int16_t keep) {
  set_feed_scale_hw(0);
  set_spindle_scale_hw(0);
  switch_main_spindle_off();  // with SUBSPINDLE it tells the secondary drive too
  off(5);
  off(6);
  if (!keep) off(7);
  for (int16_t output = 8; output <= 11; ++output) off(output);
  if (common_switch_3() & CS3_INVERT_GEARBOX_SIGS) {
    off(12);
    off(13);
  }
  off(4);
  off(79);
  off(16);
  off(17);
  if (par<PAR_HV_ENABLE_OUTPUT>() != 18) off(18);
  off(19);
  if (!(common_switch_1() & CS1_SAFETY_CIRCUIT))
    write_output_relay_hw(OUTPUT_CE_DOOR_LOCK, (common_switch_3() & CS3_DOOR_SAFETY_SW_INV) ? 1 : 0);
  hpc_on = 0;
  if (hpc_state == 0)
    off(27);
  else
    hpc_state = 20;  // the running step switches it off
  if (!(keep && (common_switch_4() & LCS4_SIMPLE_TAILSTOCK))) stop_tailstock_motion();
  off(24);
  off(25);
  off(26);
  c_axis_engaged = 0;
  if (!(common_switch_2() & CS2_GREEN_BEACON)) off(28);
  if (!((common_switch_5() & CS5_WORKLIGHT_VIA_GWELP) || (common_switch_2() & CS2_RED_BEACON))) off(29);
  off(30);
  if (par<LPAR_CHUCK_CLOSER_TYPE>() == 1) {
    off(38);
    clear_chuck_closer_state();  // the closer sequence must not switch its air on again
  }
  if (common_switch_2() & CS2_MCODE_RELAY_BOARD) {
    bool steady_rest = par<LPAR_STDY_REST_OUT_RELAY>() > 0;
    for (int16_t output = 32; output <= 55; ++output) {
      if (output == 52 && (common_switch_1() & CS1_SAFETY_CIRCUIT) && (common_switch_4() & LCS4_AUTO_PARTS_LOADER))
        continue;
      if (output == 39 && (common_switch_3() & LCS3_SUBSPINDLE)) continue;
      if (steady_rest && output == par<LPAR_STDY_REST_OUT_RELAY>()) continue;
      if (output >= 40 && output <= 47 && (common_switch_4() & CS4_STATUS_RELAYS)) continue;
      if (output == 38 && bar_feeder_type() == 2) {
        switch_bar_feeder_air_off();
        continue;
      }
      off(output);
    }
  }
}

