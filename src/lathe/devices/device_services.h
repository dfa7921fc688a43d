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
// The turret's recovery step by turret type (turret.cpp): the motor turrets
// (types 2 and 3) search their home station and return to the tool they
// held; the servo turret of type 4 is unclamped and clamped again when it
// reads unlocked; other types nothing.
void recover_turret();
