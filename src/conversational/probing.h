// The probing screens' request dispatcher, as the conversational page sees
// it. MILL; CNC thread.
#pragma once
#include <cstdint>

// Request 54: non-zero while a probing window owns the keys.
int16_t dispatch_probe_request(int16_t request, int16_t argument);
