// Placeholders of the lathe devices that the power-up and the manual
// recovery reach, until the turret recovery is built.
#include "lathe/devices/device_services.h"

void recover_turret() {
  // PENDING: the turret recovery of turret types 2, 3 and 4 (the issue "Turret control and device hand-off, ...").
  // Nothing yet: the emulated turret completes its commands and needs no recovery.
}
