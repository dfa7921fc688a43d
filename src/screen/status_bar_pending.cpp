// Stand-in for the message line until the status bar is built.
#include "screen/status_bar.h"

// PENDING: copy the text into the message line and mark the status bar dirty.
void show_message(const char*, int16_t) {}
