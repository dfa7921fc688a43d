// Parameter names by slot and bit names by parameter number, picked from the
// installed language's categories.
#include "executive/parameter_names.h"

#include <cstring>

#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "screen/lang_texts.h"
#include "screen/text_bases.h"

// Per-axis kinds 0..31 and 32..45 lie in two neighbouring categories.
static const char* axis_kind_name(int16_t kind) {
  return kind < 32 ? get_axis_parameter_name_text(kind) : get_axis_extra_parameter_name_text(int16_t(kind - 32));
}
static const char* spindle_kind_name(int16_t kind) {
  return kind < 32 ? get_spindle_parameter_name_text(kind) : get_spindle_extra_parameter_name_text(int16_t(kind - 32));
}

int16_t get_parameter_name(char* out, int16_t slot) {
  const char* name = "";
  if (slot >= 0 && slot < first_common_parameter_slot) {
    int16_t kind = int16_t(slot / parameter_axis_count);
    int16_t axis = int16_t(slot % parameter_axis_count);
    bool spindle_names = axis == parameter_second_spindle_axis ||
                         (axis == parameter_spindle_axis && (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE));
    name = spindle_names ? spindle_kind_name(kind) : axis_kind_name(kind);
  } else if (slot >= first_common_parameter_slot && slot < parameter_slot_count) {
    name = get_common_parameter_name_text(int16_t(slot - first_common_parameter_slot));
  }
  // Sound form: the cut name is always terminated, so no reader runs past it.
  std::strncpy(out, name, parameter_name_chars);
  out[parameter_name_chars] = 0;
  return 0;
}

int16_t parameter_bit_name_base(int16_t number) {
  text_category table = TC_FOURTH_SWITCH_BIT;  // the per-axis second switch words and any other
  switch (number) {
    case 57: table = TC_FIRST_SWITCH_BIT; break;     // COMMON SWITCH 1
    case 209: table = TC_SECOND_SWITCH_BIT; break;   // COMMON SWITCH 2
    case 278: table = TC_THIRD_SWITCH_BIT; break;    // COMMON SWITCH 3
    case 315: table = TC_FIFTH_SWITCH_BIT; break;    // COMMON SWITCH 4
    case 734: table = TC_SIXTH_SWITCH_BIT; break;    // INPUT INVERT
    case 737: table = TC_SEVENTH_SWITCH_BIT; break;  // COMMON SWITCH 5
    default: {
      // The SWITCHES of every axis.
      int16_t slot = parameter_slot(number);
      if (slot >= 0 && slot < parameter_axis_count) table = TC_AXIS_SWITCH_BIT;
    }
  }
  return text_category_base(table, is_mill);
}

const char* get_parameter_bit_name(int16_t number, int16_t bit) {
  if (bit < 0 || bit > 31) return "";
  return get_lang_text(int16_t(parameter_bit_name_base(number) + bit));
}
