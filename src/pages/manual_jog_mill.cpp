// The MILL's conversion of the manual-jog travel limits into controller
// counts (the LATHE converts with its diameter rule in src/lathe/control).
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "pages/axis_positions.h"
#include "pages/manual_jog.h"

void convert_travel_limits_for_view(int16_t view) {
  for (int16_t a = 0; a < manual_jog_axes; ++a) {
    int32_t shift;
    switch (view) {
      case MJ_VIEW_OPERATOR: shift = -operator_offsets[a]; break;
      case MJ_VIEW_WORK: shift = -work_offsets_in_effect[a]; break;
      case MJ_VIEW_MACHINE: shift = 0; break;
      case MJ_VIEW_JOG:
      case MJ_VIEW_COMBINED: shift = jog_offsets[a]; break;
      default: return;
    }
    controller_limit_max[a] = units_to_counts(travel_limit_max()[a] + shift, a);
    controller_limit_min[a] = units_to_counts(travel_limit_min()[a] + shift, a);
  }
}
