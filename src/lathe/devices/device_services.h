// Lathe device services that RESET, the power-up and the zero return reach
// (turret home and recovery, the devices' rest
// state). CNC thread.
#pragma once
#include <cstdint>

#include "lathe/devices/tailstock.h"  // start_tailstock_zero_return, check_tailstock_drift, stop_tailstock_motion

// The lathe devices at RESET: a door close under way stops and its closing
// steps go idle (device_services.cpp).
void reset_lathe_device_state();
// The bar feeder's air off, remembering the tick: switch_bar_feeder_air_off (lathe/devices/bar_feeder.h).
// the turret's recovery step by turret type 2, 3 or 4 (run_devices_pending.cpp until it is built).
void recover_turret();
