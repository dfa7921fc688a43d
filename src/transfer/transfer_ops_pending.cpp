// Stand-ins for the table and program transfers of SEND and RECV until the
// text transfers are built. Each leaves the message line as the key left it.
#include "transfer/transfer_ops.h"

// PENDING: send the macro variables as text (frame, lines, end).
int16_t send_macro_variables_rs232() { return 0; }
// PENDING: receive the macro-variable text and store the values.
int16_t receive_macro_variables() { return 0; }
// PENDING: send the settings file.
int16_t send_settings() { return 0; }
// PENDING: receive the settings file.
int16_t receive_settings() { return 0; }
// PENDING: send the offsets text.
int16_t send_offsets_rs232() { return 0; }
// PENDING: receive the offsets text.
int16_t receive_offsets() { return 0; }
// PENDING: send the parameter file.
int16_t send_parameters_rs232() { return 0; }
// PENDING: receive the parameter file.
int16_t read_parameter_file() { return 0; }
// PENDING: receive the tool-management text.
int16_t receive_tool_management() { return 0; }
// PENDING: frame, write_tool_management_text (1), end; "SERIAL SND DONE" or
// "RS-232 ABORT"; then clear the input line.
int16_t send_tool_management_rs232() { return 0; }
// PENDING: send the chosen programs.
int16_t send_programs_rs232() { return 0; }
// PENDING: receive programs into memory (LIST PROG).
int16_t receive_programs_in_list() { return 0; }
