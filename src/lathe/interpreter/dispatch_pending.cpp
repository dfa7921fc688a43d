// Placeholders of the LATHE's non-modal dispatcher for the engines and
// run-time variants that later issues build. A cycle code ends at once with
// nothing queued, so that no program hangs on a code whose engine is missing.
#include "interpreter/block_executor.h"
#include "interpreter/motion_queue.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/read_ahead.h"
#include "executive/position_output.h"
#include "lathe/control/program_run.h"
#include "lathe/interpreter/cycle_engines.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/offset_tables.h"

namespace {

// The cycle ends now: nothing was queued. Started by its code (op 0), the
// code is done; continued by the read-ahead (op 2), the profile pass ends
// where it stands and the program reads on.
int16_t end_cycle_at_once(int16_t op = 0) {
  if (op == 2) {
    profile_pass_code = 0;
    return 0;
  }
  multistep_code_state = NONMODAL_DONE;
  return 0;
}

}  // namespace

int16_t run_g70_cycle(int16_t op) {
  // PENDING: the G70 finishing cycle (issue "G70 finishing cycle and G73 pattern-repeating cycle").
  return end_cycle_at_once(op);
}

int16_t run_g71_cycle(int16_t op) {
  // PENDING: the G71 stock-removal cycle (issue "G71 and G72 stock-removal cycles").
  return end_cycle_at_once(op);
}

int16_t run_g72_cycle(int16_t op) {
  // PENDING: the G72 stock-removal cycle (issue "G71 and G72 stock-removal cycles").
  return end_cycle_at_once(op);
}

int16_t run_g73_cycle(int16_t op) {
  // PENDING: the G73 pattern-repeating cycle (issue "G70 finishing cycle and G73 pattern-repeating cycle").
  return end_cycle_at_once(op);
}
