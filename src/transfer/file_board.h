// The file-server board as the control knows it: its type and firmware
// version (found at power-up, or taken from the boot-info record's cache),
// the "FV" identification text, the board's identification text and the
// probe that tells whether the server answers at all. The identity decides
// the file-name form and the first write command (file_mailbox.h). Runs on
// the CNC thread; the cache lives in the boot-info record (boot_info.h).
#pragma once
#include <cstdint>

inline constexpr int board_version_text_size = 16;  // room of an "FV" text and its terminator
inline constexpr int bios_string_size = 128;

// --- state ---
extern uint8_t file_board_type;           // 0 unknown, 1 old board, else as answered to 'Y' (this host: 2); 4 watches USB
extern uint8_t file_board_version_major;
extern uint8_t file_board_version_minor;
extern char file_board_version_text[8];    // "%1d.%02d" of major and minor ("12.01", "1.06"); may be empty
extern char file_server_id_text[board_version_text_size];  // the last "FV" text
extern int16_t board_version_refresh;      // set at start-up: the main loop renews file_server_id_text once
extern char bios_string[bios_string_size];  // the board's identification text

// --- detection and queries ---
void detect_file_board();  // power-up: the cached identity, or the board asked
// '8' (100 ticks): 1 with the version in the reply word, 2 when the board
// wants 'Y', 0 without an answer.
int16_t query_board_version(uint8_t* major, uint8_t* minor);
// '8' and 'Y' (100 ticks each): type, major and minor from the answer.
void query_board_type_version();
// Asks the board again and writes its "FV" text into out
// (board_version_text_size bytes); keeps the identity in the boot-info record.
char* format_board_version(char* out);
// Forgets the identity, waits at most 3000 ticks for the network settings,
// then format_board_version (out).
void redetect_file_board(char* out);
// Command 'E', then the identification text into bios_string.
void read_board_bios_string();
// Waits 150 ticks, then '[' (200 ticks): an answer marks the network ready
// and renews file_server_id_text, else "USB TIMEOUT".
void probe_file_server();

// Puts this area's RAM words back to their values at program start.
void reset_file_board_words();
