// Stand-in for the recorder until the template screens' F4 output is built.
#include "conversational/recorder.h"

// PENDING: the recorder's pass (program selection for the F4 output); owns no keys yet.
int16_t run_recorder(int16_t, int16_t) { return 0; }

// PENDING: the recorder's state machine (4: output asked of the template).
int16_t recorder_state;

void reset_recorder_words() {
  recorder_state = 0;
}
