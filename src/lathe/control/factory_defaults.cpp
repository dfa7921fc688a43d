// The LATHE factory defaults: one long series of constant stores from the
// tables of factory_models.cpp. CNC thread; writes the parameters, the
// settings and the maintenance due points (battery-backed).
#include "lathe/control/factory_defaults.h"

#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "pages/maintenance_page.h"

void set_lathe_factory_parameters(int16_t model) {
  // 1. What every model gets, whatever its number.
  for (const lathe_factory_value& s : lathe_common_settings) set_setting(s.number, s.value);
  for (const lathe_factory_value& p : lathe_common_parameters) set_parameter_by_number(p.number, p.value);
  // 2. The model's own column; a number outside 1..20 has none.
  if (model >= 1 && model <= lathe_model_count) {
    for (const lathe_model_slot& slot : lathe_model_slots) {
      const int32_t value = slot.values[model - 1];
      if (value == not_written) continue;
      if (slot.target == SLOT_SETTING)
        set_setting(slot.number, value);
      else
        set_parameter_by_number(slot.number, value);
    }
  }
  // 3. No maintenance item is monitored until the operator sets one.
  for (int16_t job = 0; job < 30; ++job) maintenance_due[job] = -1;
}
