// The reset of the soft stops (the manual-jog travel limits) that the
// conversational tab tree runs at every build and the manual-jog feature at
// every return to the machine's travel. Runs on the CNC thread.
#include "conversational/soft_stops.h"

#include "config.h"

#include "executive/machine_parameters.h"
#include "interpreter/axis_targets.h"
#include "executive/units.h"
#include "pages/manual_jog.h"

int16_t soft_stop_column;
int16_t soft_stop_row;

void reset_soft_stop_limits() {
  for (int16_t a = 0; a < manual_jog_axes; ++a) {
    if constexpr (is_mill) {
      travel_limit_min()[a] = counts_to_units(-get_axis_parameter(KIND_MAX_TRAVEL, a), a);
      travel_limit_max()[a] =
          a == AXIS_Z ? counts_to_units(par<PAR_Z_TOOL_CHANGE_OFFSET>(), AXIS_Z) : 0;
    } else {
      // Minimum the negated travel (tenths of the unit brought back to units,
      // X as a diameter), maximum machine zero: never a maximum below the minimum.
      const int32_t tenths = counts_to_tenth_units(-get_axis_parameter(KIND_MAX_TRAVEL, a), a);
      travel_limit_min()[a] = (a == AXIS_X ? 2 * tenths : tenths) / 10;
      travel_limit_max()[a] = 0;
    }
  }
  convert_travel_limits_for_view(MJ_VIEW_MACHINE);
}

void reset_soft_stops_words() {
  soft_stop_column = 0;
  soft_stop_row = 0;
}
