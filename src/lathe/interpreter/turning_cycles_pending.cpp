// Stand-ins of the lathe's profile turning cycles until they are built.
// Nothing starts a profile pass yet; should the read-ahead reach one, the
// cycle ends where it stands and the program reads on.
#include "lathe/interpreter/turning_cycles.h"

#include "lathe/control/program_run.h"

namespace {

int16_t end_profile_cycle() {
  profile_pass_code = 0;
  return 0;
}

}  // namespace

int16_t run_g70_cycle(int16_t) {
  // PENDING: the finishing cycle G70 (the issue of the turning cycles). The cycle ends here.
  return end_profile_cycle();
}

int16_t run_g71_cycle(int16_t) {
  // PENDING: the stock-removal cycle G71 (the stock-removal type I issue). The cycle ends here.
  return end_profile_cycle();
}

int16_t run_g72_cycle(int16_t) {
  // PENDING: the stock-removal cycle G72 (the stock-removal type I issue). The cycle ends here.
  return end_profile_cycle();
}

int16_t run_g73_cycle(int16_t) {
  // PENDING: the pattern-repeating cycle G73 (the issue of the turning cycles). The cycle ends here.
  return end_profile_cycle();
}
