// Texts the pages share (CNC thread).
#include "executive/text_formats.h"

#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"

namespace {


}  // namespace

// Builds short display texts, mostly in buffers the caller supplies; only the program number is
// drawn here. As a time example, 183050 ticks are 3661 seconds, shown as 1:01:01 after three
// blanks.
char* format_ticks_hms(char* buffer, uint32_t ticks) {
  uint32_t seconds = ticks / 50;
  uint32_t minutes = (seconds / 60) % 60;
  uint32_t hours = seconds / 3600;
  if (hours > 9999)
    format_string_n(buffer, 16, "%7lu:%2u", hours, minutes);
  else
    format_string_n(buffer, 16, "%4lu:%2u:%2u", hours, minutes, seconds % 60);
  // Tens of minutes and of seconds show as 0, not as a blank.
  if (buffer[5] == ' ') buffer[5] = '0';
  // In the long form this is the tens of minutes, while index 5 is already a digit of the
  // five-digit hours.
  if (buffer[8] == ' ') buffer[8] = '0';
  return buffer;
}

void show_program_number(int32_t p) {
  char text[16];
  // Adding 100000 forces the leading zeros: 123 prints as 100123, then the 1 becomes the O. This
  // needs p within 0 to 99999.
  format_string(text, "%06ld", p + 100000);
  text[0] = 'O';
  goto_text_cell(0, int16_t(get_screen_metric(4) - 1));
  put_text(text);
}

int16_t copy_padded_text(char* destination, const char* source, int16_t width) {
  if (uint8_t(source[0]) & 0x80) {  // a dual-width text
    copy_wide_text(destination, source);
    fit_wide_text_to_cells(destination, width);
    return int16_t(get_text_length(destination));
  }
  int16_t length = 0;
  while (length < width && source[length] != 0) {
    destination[length] = source[length];
    ++length;
  }
  for (int16_t i = length; i < width; ++i) destination[i] = ' ';
  // The destination needs width + 1 bytes; a zero or negative width leaves an empty string.
  destination[width > 0 ? width : 0] = 0;
  return length;
}

char drive_status_bit_char(int16_t bit) {
  if (!(common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE)) return '*';
  return (spindle_drive_status_word.load() >> bit) & 1 ? '1' : '0';
}

char drive_command_bit_char(int16_t bit) {
  if (!(common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE)) return '*';
  return (spindle_drive_command_word.load() >> bit) & 1 ? '1' : '0';
}
