// Placeholders of the lathe devices and parts loader (subsystem 15): turret,
// chuck, presetter arm, door, bar feeders, tailstock and the parts loader.
#include "lathe/devices/bar_feeder.h"

void track_cutoff_subprogram(int16_t) {
  // PENDING: the bar feeder's cutoff subprogram (the issue "Bar feeders I: G105 control, servo bar feeder sequences
  // and the short bar feeder"). No G105 runs yet, so no call is a G105's cutoff subprogram: nothing to follow.
}
