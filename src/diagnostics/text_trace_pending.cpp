// Stand-in for the text dump trace until the debug subsystem is built.
#include "diagnostics/text_trace.h"

// PENDING: format the trace record and send it with write_line_rs232.
void send_text_trace(uint8_t, uint8_t, const char*, int16_t, int16_t, int16_t, const char*) {}
// PENDING: the one-character record of send_text_trace.
void send_char_trace(uint8_t, uint8_t, const char*, int16_t, int16_t, int16_t, uint16_t) {}
// PENDING: format "Box ID = %d\n\r" with the page id and send it with write_line_rs232.
void send_box_id_trace(int16_t) {}
