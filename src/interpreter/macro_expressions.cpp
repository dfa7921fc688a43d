// Conversions between a letter's internal integer units and a float (CNC
// thread): the parser, the macro variables and the dispatchers use them.
#include "interpreter/macro_expressions.h"

#include "executive/setting_numbers.h"
#include "executive/settings_access.h"

namespace {

// Upper-case letter slot of a code byte (A..Z 0..25, ",C" 29, ",R" 31), -1 for none.
int16_t code_letter_slot(int16_t code) {
  code &= 0xFF;
  if (code == 155) return 29;  // ",C" in metric
  if (code < 65) return -1;
  int16_t low = int16_t(code & 0x1F);
  if (low >= 1 && low <= 26) return int16_t(low - 1);
  if (low == 30) return 29;  // the ",C" forms
  if (low == 0) return 31;   // the ",R" forms
  return -1;
}

// Scale class of a code byte; a P written with decimals counts in thousandths.
int16_t scale_class(int16_t code) {
  int16_t slot = code_letter_slot(code);
  if (slot < 0) return 0;
  if (slot == 'P' - 'A' && (code & 0xFF) > 128) return 3;
  return address_scale_class[slot];
}

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }

}  // namespace

int32_t round_half_away(float x) { return x < 0 ? int32_t(x - 0.5f) : int32_t(x + 0.5f); }

int16_t scale_address_value_to_int(float value, int16_t code, int32_t* out) {
  double v = value;
  switch (scale_class(code)) {
    case 1:
      break;
    case 3:
      v *= 1000;
      break;
    case 4:
      v *= metric() ? 1000 : 10000;
      break;
    default:
      return -1;
  }
  v = v < 0 ? v - 0.5 : v + 0.5;
  if (!(v > -2147483648.0 && v < 2147483648.0)) return -1;  // Sound form: a value the word cannot hold is refused
  *out = int32_t(v);
  return 0;
}

int16_t scale_address_value_to_float(int32_t value, int16_t code, float* out, int16_t force_inch) {
  double v = value;
  switch (scale_class(code)) {
    case 1:
      break;
    case 3:
      v /= 1000;
      break;
    case 4:
      v /= (metric() && !force_inch) ? 1000 : 10000;
      break;
    default:
      return -1;
  }
  *out = float(v);
  return 0;
}
