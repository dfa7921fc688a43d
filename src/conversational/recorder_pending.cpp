// Stand-in for the recorder until the template screens' F4 output is built.
#include "conversational/recorder.h"

// PENDING: the recorder's pass (program selection for the F4 output); owns no keys yet.
int16_t run_recorder(int16_t, int16_t) { return 0; }
