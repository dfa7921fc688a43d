// Placeholders of the lathe devices that the power-up and the manual
// recovery reach, until the chuck and the turret recovery are built.
#include "lathe/devices/device_services.h"

void init_chuck_outputs() {
  // PENDING: the chuck outputs' power-up state (the issue of the chuck, pedals, steady rest and chuck closer). Nothing
  // yet: the chuck outputs stay as the output switch-off left them.
}

void recover_turret() {
  // PENDING: the turret recovery of turret types 2, 3 and 4 (the issue "Turret control and device hand-off, ...").
  // Nothing yet: the emulated turret completes its commands and needs no recovery.
}
