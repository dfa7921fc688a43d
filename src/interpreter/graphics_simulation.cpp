// The simulated records that both configurations' tool-path simulations
// treat alike: the subprogram records, which only name themselves on the
// message line, and the program-flow M codes (M02 ends the program, M96
// jumps when its input is off). CNC thread.
#include "interpreter/graphics_simulation.h"

#include "interpreter/block_executor.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/run_words.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

void say(int16_t n) { show_message(get_message_text(n), 0); }

}  // namespace

void say_subprogram_record(int16_t code) {
  switch (code) {
    case 97: say(MESSAGE_M97_FOUND); break;
    case 98: say(MESSAGE_M98_FOUND); break;
    case 99: say(MESSAGE_M99_FOUND); break;
    default: break;
  }
}

void simulate_program_flow_code(int16_t code) {
  switch (code) {
    case RUN_PROGRAM_END_NO_REWIND:
      say(MESSAGE_M02_FOUND);
      execution_state.store(EXEC_PROGRAM_END_M02);
      break;
    case 96:
      say(MESSAGE_M96_FOUND);
      jump_if_input_off();
      break;
    default:
      say_subprogram_record(code);
      break;
  }
}
