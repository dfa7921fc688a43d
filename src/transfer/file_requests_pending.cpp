// Stand-in for the DNC input until DNC is built.
#include "transfer/file_requests.h"

// PENDING: read DNC characters from the serial line into the input line.
void poll_dnc_input() {}
