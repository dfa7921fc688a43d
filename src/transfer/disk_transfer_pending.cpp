// Stand-ins for the disk transfers until the transfers are built.
#include "transfer/disk_transfer.h"

// PENDING: append the text and CR LF to the disk block buffer, sending each
// full 512-byte block through the file-device mailbox; -1 on a failure.
int16_t write_disk_line(const char*) { return -1; }
// PENDING: append one character to the disk block buffer; -1 on a failure.
int16_t write_disk_char(int16_t) { return -1; }
// PENDING: append the text to the disk block buffer, and send the last,
// partial block when disk_flush_state is 1; -1 on a failure.
int16_t write_disk_text(const char*) { return -1; }
// PENDING: open the device file named on the input line, write the table's
// text through its writer (kind 4: write_block_queue (0); kind 9: send_key_history (0)) and report the result.
void save_table_to_disk(int16_t) {}
// PENDING: open the device file named on the input line and read the table through its reader.
void load_table_from_disk(int16_t) {}
// PENDING: write the programs as one text file under the name on the input line.
void write_programs_to_disk(int16_t) {}
// PENDING: load the programs of the file named on the input line.
void read_programs_from_disk() {}
// PENDING: set the CONNECTION TYPE value that put_device_name_in_input_line
// applied last to "none", so the next DISK DIR puts the device name into the
// input line again.
void forget_applied_connection_type() {}

// --- program files of the disk write ---
// PENDING: open the device file named on the input line for writing and send the opening '%'.
int16_t begin_disk_program_file() { return -1; }
// PENDING: write "O%05ld:" of the entry's number and each decoded block as a line.
int16_t write_program_to_disk_file(int16_t) { return -1; }
// PENDING: send the closing '%', the last partial block, and close the file.
int16_t end_disk_program_file() { return -1; }
