// The checks by which a file on a device is known as a language file of this
// software: its two-letter language code and the software version in its
// name, and the size field of its listing entry. CNC thread.
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/language_loader.h"

namespace {

// The language codes and the names printed for them.
struct language_code_row {
  char code[3];
  const char* name;
};

constexpr language_code_row language_code_table[20] = {
    {"CS", "CZECH     "}, {"DE", "DEUTSCHE  "}, {"EN", "ENGLISH   "}, {"ES", "ESPANOL   "},
    {"FR", "FRANCAIS  "}, {"IT", "ITALIANO  "}, {"JP", "JAPANESE  "}, {"KO", "KOREAN    "},
    {"NL", "DUTCH     "}, {"PL", "POLISH    "}, {"PT", "PORTUGUES "}, {"RO", "ROMANIAN  "},
    {"RU", "RUSSIAN   "}, {"SV", "SWEDISH   "}, {"TR", "TURKISH   "}, {"ZH", "CHINESE   "},
    {"BG", "BULGARIAN "}, {"HR", "CROATIAN  "}, {"SR", "SERBIAN   "}, {"SK", "SLOVAK    "},
};

}  // namespace

int32_t parse_size_field(const char* text) {
  int32_t value = 0;
  for (; *text; ++text) {
    if (*text == ' ') continue;
    if (*text < '0' || *text > '9') return -1;
    if (value > (INT32_MAX - 9) / 10) return -1;  // no size of a listed file is this long
    value = value * 10 + (*text - '0');
  }
  return value;
}

int16_t find_language_code(char first, char second, int16_t show) {
  const char a = char(std::toupper(uint8_t(first)));
  const char b = char(std::toupper(uint8_t(second)));
  for (const language_code_row& row : language_code_table) {
    if (row.code[0] != a || row.code[1] != b) continue;
    if (show) {
      char text[16];
      std::snprintf(text, sizeof text, "%s ", row.name);
      put_text(text);
    }
    return 1;
  }
  return 0;
}

int16_t check_language_version(const char* entry, int16_t show) {
  // Characters 5, 6, 8 and 9 of "VER M16.01X" are the version in a file name.
  const char* version = get_version_text();
  const char wanted[4] = {version[5], version[6], version[8], version[9]};
  for (int i = 0; i < 4; ++i) {
    if (entry[i + 1] != wanted[i]) {
      if (show) put_text("VERSION ERROR");
      return 0;
    }
  }
  if (show) put_text("VC");
  return 1;
}
