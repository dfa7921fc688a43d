// LATHE factory defaults: the parameters, settings and maintenance due points
// that set_factory_parameters (pages/factory_parameters.h) writes for one of
// the 20 lathe models. A common block every model gets, then the model's
// column of the model table (factory_models.cpp), then every maintenance item
// unmonitored. CNC thread (the host calls it once before the CNC thread
// starts when no memory image exists).
#pragma once
#include <climits>
#include <cstdint>

inline constexpr int16_t lathe_model_count = 20;
inline constexpr int16_t lathe_common_setting_count = 29;
inline constexpr int16_t lathe_common_parameter_count = 257;
inline constexpr int16_t lathe_model_slot_count = 186;
// A model table entry that leaves its slot as the caller cleared it.
inline constexpr int32_t not_written = INT32_MIN;

struct lathe_factory_value {
  int16_t number;  // parameter or setting number
  int32_t value;
};

enum lathe_slot_target : int16_t { SLOT_PARAMETER, SLOT_SETTING };
struct lathe_model_slot {
  lathe_slot_target target;
  int16_t number;
  int32_t values[lathe_model_count];  // models 1 to 20; not_written: no store
};

extern const lathe_factory_value lathe_common_settings[lathe_common_setting_count];
extern const lathe_factory_value lathe_common_parameters[lathe_common_parameter_count];
extern const lathe_model_slot lathe_model_slots[lathe_model_slot_count];

// The LATHE body of set_factory_parameters: the common block, the model's own
// values when `model` is 1..20, then all 30 maintenance due points -1. The
// caller clears parameters and settings first; no slot is written twice.
void set_lathe_factory_parameters(int16_t model);
