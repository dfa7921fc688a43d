// Placeholders of the lathe devices that the LATHE's non-modal dispatcher
// calls: the parts loader's G159-G161. Until their issue lands the codes end
// at once with nothing queued and no device moved.
#include "lathe/devices/parts_loader.h"

void prepare_parts_loader_g159() {
  // PENDING: G159's preparation of the parts loader (the issue "Parts loader: codes G159-G161 and M164, ...").
  // Nothing to prepare while the loader does not run.
}

int16_t run_parts_loader_gcode(int16_t) {
  // PENDING: the parts loader's G159, G160 and G161 (the issue "Parts loader: codes G159-G161 and M164, ...").
  // The loader does not move: the code ends with nothing queued.
  return 0;
}
