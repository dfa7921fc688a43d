// The stored tables as text: the parameter file (parameters, lead-screw and
// rotary tables), the settings file, the macro-variable text, the
// tool-management text and the pallet-positions text, each with its writer
// (through the destination's line writer) and its reader (through the
// destination's line reader), and the RS-232 send operations of SEND. The
// offsets text is offsets_text.h, programs program_texts.h. Every reader
// reads the one further line that follows the closing '%' (the end of block
// the line readers leave unread) and does not process it. Runs on the CNC
// thread.
#pragma once
#include <cstdint>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"

// --- the line writer and line reader of a destination (0 disk, 1 RS-232) ---
using text_line_writer = int16_t (*)(const char* text);
text_line_writer line_writer_of(int16_t dest);
// Mode 0 starts, 1 reads one line into token_text_buffer (state 0 before
// the first '%', 1 after it) and returns its length or -1, 2 ends with the
// receive's message, 3 ends without one.
int16_t receive_text_line(int16_t dest, int16_t mode, int16_t state);

// The words of the line in token_text_buffer, up to `length`, a line feed or
// ';': blanks, tabs, commas and (comments) are skipped, every other word is an
// upper-case letter and its number. `take` gets each word's letter and the
// start and length of its number text and returns 0 to go on, else the code
// the scan ends with. A letter outside `letters` (nullptr: every letter) ends
// the scan with `unknown`. Returns 0 at the line's end, or a word error: -5 a
// bad character, -4 an open comment, -3 a bad value (from `take`), -2 a number
// over 20 characters, -1 a number that does not scan.
using text_word_taker = int16_t (*)(char letter, int16_t start, int16_t count, void* context);
int16_t scan_line_words(int16_t length, const char* letters, int16_t unknown, text_word_taker take, void* context);

// Walks a settings or macro-variable line: each of its word characters
// (word_chars) goes to take (false: the line is refused, its alarm posted), a
// blank ends the word (end_word), a carriage return is passed over, any other
// character is refused ("RS-232 INVALID CODE"). True at the line feed, when the words
// are complete; false when it was refused or a comment '(' or the text's end
// stopped it first (nothing is stored).
template <typename Take, typename EndWord>
bool scan_table_line(const char* line, const char* word_chars, Take take, EndWord end_word) {
  for (const char* p = line;; ++p) {
    switch (*p) {
      case ' ': end_word(); break;
      case '\r': break;
      case '(':
      case 0: return false;
      case '\n': return true;
      default:
        if (!std::strchr(word_chars, *p)) {
          post_alarm(ALARM_RS232_INVALID_CODE);
          return false;
        }
        if (!take(*p)) return false;
    }
  }
}

// Reads the lines of one '%'-framed text from the destination's line reader
// (already started): lines before the first '%' are skipped (unless `framed`
// says the opening '%' was already read), each line after it goes to `line`
// with its length, until the closing '%' and the one line that follows it
// (read and dropped), the end of the input, or `line` returning false.
using text_line_taker = bool (*)(int16_t length, void* context);
void read_framed_text(int16_t dest, bool framed, text_line_taker line, void* context);

// The alarm that follows 407 for a word error of a table text's line: 420
// plus the code, so -10 (a letter the text has no use for) gives 410 and
// -5..-1 (bad character, open comment, value, length, scan) give 415..419.
int16_t text_word_error_alarm(int16_t code);

// --- parameter file ---
// The configuration's file: MILL 10 axes, five lead-screw blocks and 23
// rotary tables (parameter_file_mill.cpp); LATHE 12 axes and six lead-screw
// blocks X..C, no rotary tables (parameter_file_lathe.cpp).
int16_t write_parameter_file(int16_t dest);  // 0, or -1 at the first failing line
int16_t read_parameter_file(int16_t dest);   // 0, or -1 after 409/410 or without the closing '%'
// The file's common head: "(PARAMETERS)" and the identification lines (the
// counts line with the configuration's axes, 46, 277 and rotary_count), the
// parameters check word, "(AXES)" and "(COMMON)" with every slot, and the
// lead-screw check word line N1000. 0, or -1 at the first failing line.
int16_t write_parameter_file_head(text_line_writer put, int16_t rotary_count);
// "SENDING ?LSC", "(? LEAD SCREW COMP)" and the 256 entries numbered from
// block + 1, of the int8 table `bytes` or else the int16 table `words`. 0 or -1.
int16_t write_lead_screw_block(text_line_writer put, char letter, int32_t block, const int8_t* bytes,
                               const int16_t* words);
// Reading a parameter text line by line between its two '%' lines. The
// reader opens the text itself (receive_text_line(dest, 0, 0)) and closes it
// after the last line.
struct parameter_text_reader {
  bool start = false;  // the opening '%' was read
  bool end = false;    // the closing '%' was read
  int16_t error = 0;   // 409 or 410 of the first bad line; the text ends after the line that follows it
};
// The next numbered line: 1 with its number and value, or 0 at the end of the
// text (after the closing '%', after a bad line, or when the source ends).
// Lines before the opening '%', comments and lines without N or V are passed over.
int16_t next_parameter_line(int16_t dest, parameter_text_reader& r, int16_t& number, int32_t& value);
// What a parameter-file read has found in the part both configurations share.
struct parameter_file_read {
  parameter_text_reader text;
  int16_t number = 0;                        // the line just read: its number
  int32_t value = 0;                         // ... and value
  int16_t check_parameters = 0;              // N0 (the LATHE starts from the stored word)
  int16_t check_lead_screw = 0;              // N1000 (likewise)
  int32_t axis_lines = 0, common_lines = 0;  // parameter lines stored, per kind
  bool data_seen = false;                    // a line other than a check word was read
  bool bad_number = false;                   // a line named a number that stores nothing
};
// The next line the configuration stores itself (N7000 and the numbers
// beyond the parameters) in r.number and r.value; false at the text's end.
// The shared part is taken on the way: N0 and N1000 as the check words,
// N1..N<highest> in its slot (counted, or marked bad without a slot).
bool next_own_parameter_line(int16_t dest, parameter_file_read& r);
// The read closed (receive_text_line(dest, 2, 0)): the history entry when
// data came, 423 unless every count is whole (sections_whole: the
// configuration's own sections), the reader's alarm. -1 when the text failed;
// else 0 after the parameters are applied and the parameter and lead-screw
// check words are checked (their alarms) and stored.
int16_t finish_parameter_file_read(int16_t dest, const parameter_file_read& r, bool sections_whole);
// The number after a leading 'N'; -1 when the line does not begin with 'N'
// and holds no 'V'; -409 when malformed (also above 32767 or with a '-').
int16_t parse_number_word(const char* line);
// The value after the first 'V'; *error := -410 when malformed or outside int32 (result 0).
int32_t parse_value_word(const char* line, int16_t* error);
// The slot holding parameter number, *kind 1 (per-axis) or 2 (common); -1 and kind 0 when none.
int16_t find_parameter_slot(int16_t number, int16_t* kind);
// Table 1..23 of a rotary line number 7001..9246 whose last two digits are 01..46, else -1.
int16_t rotary_table_of_number(int16_t number);

// --- settings file ---
int16_t write_settings_file(int16_t dest);  // 0 or -1
int16_t receive_settings(int16_t dest);     // 0

// --- macro variables ---
int16_t write_macro_variables_text(int16_t dest);  // 0 or -1
int16_t receive_macro_variables(int16_t dest);     // 0
uint16_t macro_variables_check_value();            // CRC-16 of the stored common variables

// --- tool management ---
int16_t write_tool_management_text(int16_t dest);              // 0 or -1
int16_t read_tool_management_text(int16_t dest, int16_t state);  // 0
int16_t receive_tool_management(int16_t dest);                 // operation 9: start, read, 0

// --- pallet positions ---
int16_t write_pallet_positions_text(int16_t dest);  // 0 or -1
int16_t receive_pallet_positions(int16_t dest);     // 0, or -1 after a unit conflict
// Loads (1) or saves (0) the pallet positions as the device file named on
// the input line, ".PAL" added to a name without '.'; the input line is kept.
void transfer_pallet_file(int16_t direction);

// --- RS-232 send operations: frame, writer, end; "SERIAL SND DONE" or "RS-232 ERROR" ---
int16_t send_macro_variables_rs232();  // 1
int16_t send_settings(int16_t dest);   // 3
int16_t send_offsets_rs232();          // 5
int16_t send_parameters_rs232();       // 7
// 10: frame, tool-management text, end; "SERIAL SND DONE" or "RS-232 ABORT";
// then the input line is emptied. 0.
int16_t send_tool_management_rs232();
