// The F-word check of the feed of interpolated moves (CNC thread).
#include "interpreter/move_feed.h"

#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "interpreter/block_parser.h"

int16_t check_feed_word(int16_t result) {
  const int64_t f = block_word_values[letter_slot('F')];
  if (f <= 0) return FEED_NONE;
  if (modal_codes[GROUP_FEED_MODE] == 93) return result;
  const int64_t per = modal_codes[GROUP_FEED_MODE] == 95 ? block_word_values[letter_slot('S')] : 1;
  // MAX FEED is in inches per minute; internal units are 0.0001 in or 0.001 mm.
  const int64_t maximum = int64_t(par<PAR_MAX_FEED>()) * (get_setting(SETTING_DIMENSIONING) == 1 ? 25400 : 10000);
  return f * per > maximum ? FEED_ABOVE_MAXIMUM : result;
}
