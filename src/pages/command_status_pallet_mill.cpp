// The pallet line of the command status page: the pallet at the machine for
// pallet changer types 2 to 5. MILL only, as the pallet changers are. Runs
// on the CNC thread.
#include "executive/machine_parameters.h"
#include "pages/machine_state_panes.h"
#include "pallet/pallet_changer.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

namespace {
constexpr int16_t PROMPT_PALLET = 301;     // "PALLET"
constexpr int16_t PROMPT_NO_PALLET = 302;  // "NO PALLET   "
}  // namespace

void draw_command_status_pallet_line() {
  const int32_t type = par<PAR_PALLET_CHANGER_TYPE>();
  if (type < 2 || type > 5) return;
  char text[32];
  const int16_t p = get_pallet_at_machine();
  if (p > 0) format_string(text, "%s %d", get_prompt_text(PROMPT_PALLET), int32_t(p));
  else copy_string_bounded(text, get_prompt_text(PROMPT_NO_PALLET), 31);
  text[31] = 0;
  print_text_field(text, 10, 25, int16_t(get_screen_metric(4) - 5), 0, 0);
}
