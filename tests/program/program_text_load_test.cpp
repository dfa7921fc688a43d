// What a program text leaves in program memory, read from a host file by the
// key script's loader (its own buffered line reader) and by the character
// reader it replaced: the same stored bytes, directory and result for texts
// of every filter case, refused lines included. And the
// tokeniser's items for lines of address letters, keywords and their
// look-alikes, against what it gave before its keyword shortcut (hashes).
#include <gtest/gtest.h>

#include "config.h"

#include <cstring>
#include <fstream>
#include <string>

#include "../support/temp_dir.h"
#include "emulator/script_programs.h"
#include "program/program_loader.h"
#include "program/tokenizer.h"
#include "program_store_support.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "transfer/disk_read.h"

namespace {

// Loads the same text twice, once with load_program_file and once with load_programs_from_text fed
// by reference_read_line, and expects the same result, alarm and memory image. Each load starts
// from a fresh store and returns its outcome as a load_result, because the next load overwrites
// the global state. A second test runs tokenize_block_text over a fixed list of lines and compares
// a hash of each outcome with a stored table, picked by machine type and macro option.
bytes whole_store() {
  bytes image(4096 + (bbu::directory_block_end - bbu::memory_used_end));
  std::memcpy(image.data(), program_memory, 4096);
  std::memcpy(image.data() + 4096, bbu_image + bbu::memory_used_end, bbu::directory_block_end - bbu::memory_used_end);
  return image;
}

struct load_result {
  // 0 or -1 on the reference side, where larger results are reduced to 0 before they are compared.
  int16_t result;
  // last_load_alarm is zeroed before each load, so a value here cannot be left over from the load
  // before.
  int16_t alarm;
  // A copy of the memory, so it outlives the fresh store that the next load begins with.
  bytes store;
};

// The script loader's line reader as it was (a locked getc a character):
// the reference for the buffered one.
FILE* reference_file;

int16_t reference_read_line(int16_t mode, int16_t filter) {
  // Only mode 1 reads a line; other modes, or a call with no file open, return 0 and leave the
  // buffer alone.
  if (mode != 1 || !reference_file) return 0;
  int16_t n = 0;
  // Both filter states start anew with each line, so a comment left open on one line does not run
  // into the next.
  bool in_comment = false;
  bool after_blank = true;
  for (;;) {
    int c = std::fgetc(reference_file);
    if (c == EOF) {
      // -1 is given only when nothing was collected. A last line without LF, such as G00 Z1., is
      // first returned with an LF added (8 characters), and the call after it gives -1.
      if (n == 0) return -1;
      token_text_buffer[n++] = '\n';
      break;
    }
    // Drops the top bit, so the byte 0xC1 is read as 'A' (0x41).
    c &= 0x7F;
    if (filter > 0 && c == '%' && !in_comment) {
      // Overwrites what was collected: "G01 X1. %  this is dropped" is returned as just "%\n", and
      // the G01 X1. in front is lost as well.
      std::memcpy(token_text_buffer, "%\n", 2);
      n = 2;
      // The rest of the line is consumed here; otherwise the next call would return it as a line
      // of its own.
      while ((c = std::fgetc(reference_file)) != EOF && c != '\n') {
      }
      break;
    }
    if (c == '\n') {
      token_text_buffer[n++] = '\n';
      break;
    }
    // Must come before the control character test, which would drop a tab instead of keeping it as
    // a blank.
    if (c == '\t') c = ' ';
    // This also removes the CR of a CR LF pair, so both kinds of line end give the same line.
    if (c < ' ') continue;
    // The filter may change the character or drop it with a negative value, and it carries its two
    // states from one character to the next.
    if (filter > 0) c = filter_program_text_char(c, &in_comment, &after_blank);
    if (c < 0) continue;
    // Characters past the limit are dropped, but reading goes on to the LF, so the tail of a long
    // line does not turn into a new line.
    if (n < line_text_limit) token_text_buffer[n++] = char(c);
  }
  // The closing zero is written only if there is room; the returned length is what bounds the
  // line.
  if (n < token_text_buffer_size) token_text_buffer[n] = 0;
  return n;
}

// Loads text as load_program_file does, through the reference reader.
load_result load_through_reference(const std::string& text, bool macro) {
  fresh_program_store(false, macro);
  temp_dir dir;
  const std::string path = dir.file("PROGRAM.NC");
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before it is opened for reading. Binary mode keeps CR LF and control bytes as they are.
  std::ofstream(path, std::ios::binary) << text;
  reference_file = std::fopen(path.c_str(), "rb");
  save_directory_backup();
  int32_t last_number = -1;
  last_load_alarm = 0;
  int16_t r = load_programs_from_text('2', &last_number, reference_read_line);
  std::fclose(reference_file);
  // With the pointer cleared, a later call of the reader returns 0 instead of using a closed file.
  reference_file = nullptr;
  if (r >= 0) {
    r = 0;
    const int16_t index = find_program(last_number);
    // Entry 0 is the MDI program and a number not found gives -1, so neither becomes the current
    // program.
    if (index > 0) current_program = index;
    recompute_program_pointers();
  } else {
    r = -1;
  }
  return {r, last_load_alarm, whole_store()};
}

load_result load_from_host_file(const std::string& text, bool macro) {
  fresh_program_store(false, macro);
  temp_dir dir;
  const std::string path = dir.file("PROGRAM.NC");
  std::ofstream(path, std::ios::binary) << text;
  std::string error;
  last_load_alarm = 0;
  // The image is taken after this call, so the current program it selects has to match the choice
  // made on the reference side.
  const int16_t r = load_program_file(path.c_str(), &error);
  return {r, last_load_alarm, whole_store()};
}

}  // namespace

TEST(ProgramTextLoad, BufferedReaderStoresWhatTheCharacterReaderStored) {
  // 570 characters before the LF, nearly all inside a comment; the next line has 525, nearly all
  // in one number. Together they try over-long input in both places.
  const std::string long_line = "G01 X1. (" + std::string(560, 'A') + ")\n";
  const std::string long_word = "G01 X" + std::string(520, '1') + "\n";
  // A hex escape takes in every hex digit after it, so literals such as "\x1b""2." are split to
  // keep the 2 a character of its own.
  const char* texts[] = {
      "%\nO1234\nG01 X1.\n%\n",
      "%\r\nO100 (first part)\r\ng00 g90 x0 y0;\r\n#1=2\r\nWHILE[#1LT10]DO1\r\n#1=#1+1\r\nEND1\r\nM30\r\n:200\r\n"
      "  N10 G65 P9001 A1. B2.   \r\nDPRNT[X#1[44]]\r\n%\r\n",
      "%\nO1\n\tG01\t\tX1.5   Y-2.   (a comment; with (lower) case)  Z0.1\nx1. y2. ; z3.\n\n   \nM30\n%\n",
      "%\nO2\nG01 X1. %  this is dropped\nG00 Y1.\n%\n",
      "%\nO3\nG01 X1.\x01\x02\x7f Y\x1b""2.\nG\xc1""1 X\xb1.\n%\n",
      "%\nO4\nG01 X1.2.3\nQ$\nX\nG01 X1. (UNCLOSED\nG01 ) X1.\n(ONLY A COMMENT)\nM30\n%\n",
      "%\nO5 (NAME COMMENT)\nif[#1eq2]goto10\nn10 #2=sin[30]+cos[#1]\nx#1 y[#2] z-#3\ngoto#4\n%\n",
      "%\nO6\nG01 X1.\nG00 Z1.",  // no last LF, no closing %
      "%\nO7\nG01 X1.\n%\nO8\nG01 Y2.\n%\n",
      "%\nO9\nN1G1X1.Y2.Z3.F10.\nN2 G2 X1 Y2 R0.5\nN3 G3X-1.Y-2.I0.5J-0.5\n%\n",
      "O10\nG01 X1.\nO11\nG02 X1. Y1. R1.\n",
      "%\n%\n",
      "",
  };
  for (const bool macro : {true, false}) {
    // The texts are listed by index, 0 to 12, with the two long lines added. A text appended to
    // the array above is not run until it is listed here as well.
    for (const std::string& text :
         {std::string(texts[0]), std::string(texts[1]), std::string(texts[2]), std::string(texts[3]),
          std::string(texts[4]), std::string(texts[5]), std::string(texts[6]), std::string(texts[7]),
          std::string(texts[8]), std::string(texts[9]), std::string(texts[10]), std::string(texts[11]),
          std::string(texts[12]), "%\nO12\n" + long_line + "M30\n%\n", "%\nO13\n" + long_word + "M30\n%\n"}) {
      const load_result device = load_through_reference(text, macro);
      const load_result host = load_from_host_file(text, macro);
      EXPECT_EQ(host.result, device.result) << text;
      EXPECT_EQ(host.alarm, device.alarm) << text;
      // Finds the first differing byte, so a failure reports an offset and not two whole images.
      // Both images have the same fixed size. An offset below 4096 lies in program memory, a
      // higher one in the battery-backed part.
      size_t differ = 0;
      while (differ < host.store.size() && host.store[differ] == device.store[differ]) ++differ;
      EXPECT_EQ(differ, host.store.size()) << "first difference at " << differ << (macro ? " macro " : " ") << text;
    }
  }
}

namespace {

// FNV-1a of the tokeniser's result, its items and the line it leaves behind
// (the keyword reader makes a letter upper case in the line).
uint64_t tokenized_hash(const std::string& line) {
  // Clears the whole buffer, so nothing from a longer line before can follow this one and alter
  // the result.
  std::memset(token_text_buffer, 0, sizeof token_text_buffer);
  std::memcpy(token_text_buffer, line.data(), line.size());
  const int16_t n = tokenize_block_text(int16_t(line.size()));
  // The start value, the multiplier and the order of mixing are all part of the stored tables:
  // changing any of them invalidates every hash below.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  // The result goes in as two bytes, so error codes are told apart too. With a negative result the
  // item loop adds nothing.
  mix(uint8_t(n));
  mix(uint8_t(n >> 8));
  for (int16_t i = 0; i < n; ++i) mix(block_line_buffer[i]);
  // Covers changes made to the line itself. "x" and "X" share one hash, so they give the same
  // items and leave the same line, while "g01 x1.5 z-2." and its upper case form do not.
  for (size_t i = 0; i < line.size(); ++i) mix(uint8_t(token_text_buffer[i]));
  return h;
}

}  // namespace

TEST(ProgramTextLoad, TokenizerItemsOfLettersAndKeywords) {
  // Tied to the tables by position: inserting or moving a line shifts every hash after it. A line
  // added without a hash is compared with 0, since missing array elements are zero.
  const char* lines[] = {
      "G01 X1.5 Z-2.", "g01 x1.5 z-2.", "G1X1Y2", "x", "X", "g", "N10 GOTO10", "n10 goto 10", "IF[#1EQ2]GOTO5",
      "if[#1eq2]goto5", "WHILE[#1LT3]DO1", "while [#1 lt 3] do1", "END1", "end 1", "#1=SIN[30]", "#1=sin[30]",
      "#2=ATAN[1]/[2]", "X#1", "x#1", "X[#1+2]", "x-[#1]", "X -1.", "X SIN[1]", "Xsin[1]", "XSIN[1]", "G01 X1. ,C0.5",
      ",c0.5", ",R1.", "DPRNT[X#1[44]]", "dprnt[a]", "POPEN", "PCLOS", "THEN", "WH", "M99 P1", "ABC", "GX1", "XYZ",
      "G01 X1.;G00 Y2.", "O1234 (name)", "(comment) X1.", "Q1.2.3", "X", "G65 P9001 A1. B2.", "S1000 M03", "T0101",
      "G71 P11 Q15 U0.02 W0.01 D0.25 F10.", "G04 X1.", "X\xc1\xc2", "E1.", "e1.", "GOTO#3", "goto[#3]", "IFX",
  };
  // What the tokeniser gave before, with the macro option on and off.
  struct expectation {
    bool macro;
    uint64_t hashes[std::size(lines)];
  };
  // Lines without macro syntax, such as G01 X1.5 Z-2., have the same hash in both halves, while
  // N10 GOTO10 has a different one with the option off.
  const expectation mill[] = {
    {true, {
      0x40d83f9bfa1fcefeull, 0x6cbb3e926e211e9eull, 0x2f9373d6d72b18bdull, 0xff43814f6b1ad4a0ull,
      0xff43814f6b1ad4a0ull, 0xff43a04f6b1b094dull, 0x7595bb25ceeb78e8ull, 0x36f47e3e5083f49aull,
      0xc685428f25733c1dull, 0x71d5f41d8908d9ddull, 0x11a8798b354ccc95ull, 0x78a673d28778d597ull,
      0x94fa5c56771f4e62ull, 0x44863dec6a06c43cull, 0x462bac8e10731b54ull, 0x16effee7987ef874ull,
      0x48529eb3a54d9464ull, 0xef0343fcf36a8314ull, 0x050c63fd91238f74ull, 0x02b4b49db10bd1c5ull,
      0x85cacc59c229920bull, 0xee6f246b0ddf037aull, 0xb724d3286adfcbb1ull, 0xd99191a5d42b0811ull,
      0xd99191a5d42b0811ull, 0xf5ac7909c70f61c6ull, 0x99d136885e5150d8ull, 0x6601d27ad7ae0825ull,
      0xeadadf1e5a2006d6ull, 0x864ae93444282561ull, 0x55a33cf87194affcull, 0x2e5ad3e8e88ab6d6ull,
      0x22c771c70e840f20ull, 0x7997a11d2fe48252ull, 0x4fa0e684b5a4dbacull, 0xc80fabe7167137e8ull,
      0xfa773be7328bf67aull, 0xefde53e69c172773ull, 0x9164f6d320515a65ull, 0x5959a5587a2c05afull,
      0xb91cb03f2d669895ull, 0x967a98e2c755f481ull, 0xff43814f6b1ad4a0ull, 0xf19ed1606f64f202ull,
      0x0926b71ad3414d19ull, 0xef428299dbd8baaeull, 0xccf0fc9a3301dae3ull, 0x09059759ff73f8c1ull,
      0xedd8dbe69a5ebce3ull, 0xdaf67a982c10a2b7ull, 0xdaf67a982c10a2b7ull, 0xe3276183ac4a7e08ull,
      0x94c5bbc9ec3b1355ull, 0x82d156e6ef3cab85ull,
    }},
    {false, {
      0x40d83f9bfa1fcefeull, 0x6cbb3e926e211e9eull, 0x2f9373d6d72b18bdull, 0xff43814f6b1ad4a0ull,
      0xff43814f6b1ad4a0ull, 0xff43a04f6b1b094dull, 0x7a5a09f8c0db8262ull, 0x569888b0091c41c8ull,
      0xb782b21ba1ef0dbaull, 0x84907895bfee703aull, 0x4ebd0d3098d5c19dull, 0x3c460f55510abfbfull,
      0x1ecd93a0a555cd01ull, 0xace525f8f09a5fddull, 0x24be9b6e8ebae5bbull, 0xa0c56dc5a2c76d5bull,
      0xdb36c5987236effbull, 0x0a2587589dad53c7ull, 0x1e7ba75939f4cba7ull, 0xea9ee214560a5af8ull,
      0xc1089ed917c83b86ull, 0xee6f246b0ddf037aull, 0xb724d3286adfcbb1ull, 0xd99191a5d42b0811ull,
      0xd99191a5d42b0811ull, 0xf5ac7909c70f61c6ull, 0x99d136885e5150d8ull, 0x6601d27ad7ae0825ull,
      0x5c74a06404de9e4bull, 0x4ed752218188c8eaull, 0x00476e83af51e113ull, 0x180155e77ee57332ull,
      0xdf33bd30b572fbf6ull, 0x53498dce2e23c07aull, 0x4fa0e684b5a4dbacull, 0xc80fabe7167137e8ull,
      0xfa773be7328bf67aull, 0xefde53e69c172773ull, 0x9164f6d320515a65ull, 0x5959a5587a2c05afull,
      0xb91cb03f2d669895ull, 0x967a98e2c755f481ull, 0xff43814f6b1ad4a0ull, 0xf19ed1606f64f202ull,
      0x0926b71ad3414d19ull, 0xef428299dbd8baaeull, 0xccf0fc9a3301dae3ull, 0x09059759ff73f8c1ull,
      0xedd8dbe69a5ebce3ull, 0xdaf67a982c10a2b7ull, 0xdaf67a982c10a2b7ull, 0x9dc1b657c15308a4ull,
      0x2d88c8096081cff0ull, 0x82d156e6ef3cab85ull,
    }},
  };
  // Differs from the mill table in one line only, G65 P9001 A1. B2., with the macro option on as
  // well as off.
  const expectation lathe[] = {
    {true, {
      0x40d83f9bfa1fcefeull, 0x6cbb3e926e211e9eull, 0x2f9373d6d72b18bdull, 0xff43814f6b1ad4a0ull,
      0xff43814f6b1ad4a0ull, 0xff43a04f6b1b094dull, 0x7595bb25ceeb78e8ull, 0x36f47e3e5083f49aull,
      0xc685428f25733c1dull, 0x71d5f41d8908d9ddull, 0x11a8798b354ccc95ull, 0x78a673d28778d597ull,
      0x94fa5c56771f4e62ull, 0x44863dec6a06c43cull, 0x462bac8e10731b54ull, 0x16effee7987ef874ull,
      0x48529eb3a54d9464ull, 0xef0343fcf36a8314ull, 0x050c63fd91238f74ull, 0x02b4b49db10bd1c5ull,
      0x85cacc59c229920bull, 0xee6f246b0ddf037aull, 0xb724d3286adfcbb1ull, 0xd99191a5d42b0811ull,
      0xd99191a5d42b0811ull, 0xf5ac7909c70f61c6ull, 0x99d136885e5150d8ull, 0x6601d27ad7ae0825ull,
      0xeadadf1e5a2006d6ull, 0x864ae93444282561ull, 0x55a33cf87194affcull, 0x2e5ad3e8e88ab6d6ull,
      0x22c771c70e840f20ull, 0x7997a11d2fe48252ull, 0x4fa0e684b5a4dbacull, 0xc80fabe7167137e8ull,
      0xfa773be7328bf67aull, 0xefde53e69c172773ull, 0x9164f6d320515a65ull, 0x5959a5587a2c05afull,
      0xb91cb03f2d669895ull, 0x967a98e2c755f481ull, 0xff43814f6b1ad4a0ull, 0x2b4c3f18041fd75dull,
      0x0926b71ad3414d19ull, 0xef428299dbd8baaeull, 0xccf0fc9a3301dae3ull, 0x09059759ff73f8c1ull,
      0xedd8dbe69a5ebce3ull, 0xdaf67a982c10a2b7ull, 0xdaf67a982c10a2b7ull, 0xe3276183ac4a7e08ull,
      0x94c5bbc9ec3b1355ull, 0x82d156e6ef3cab85ull,
    }},
    {false, {
      0x40d83f9bfa1fcefeull, 0x6cbb3e926e211e9eull, 0x2f9373d6d72b18bdull, 0xff43814f6b1ad4a0ull,
      0xff43814f6b1ad4a0ull, 0xff43a04f6b1b094dull, 0x7a5a09f8c0db8262ull, 0x569888b0091c41c8ull,
      0xb782b21ba1ef0dbaull, 0x84907895bfee703aull, 0x4ebd0d3098d5c19dull, 0x3c460f55510abfbfull,
      0x1ecd93a0a555cd01ull, 0xace525f8f09a5fddull, 0x24be9b6e8ebae5bbull, 0xa0c56dc5a2c76d5bull,
      0xdb36c5987236effbull, 0x0a2587589dad53c7ull, 0x1e7ba75939f4cba7ull, 0xea9ee214560a5af8ull,
      0xc1089ed917c83b86ull, 0xee6f246b0ddf037aull, 0xb724d3286adfcbb1ull, 0xd99191a5d42b0811ull,
      0xd99191a5d42b0811ull, 0xf5ac7909c70f61c6ull, 0x99d136885e5150d8ull, 0x6601d27ad7ae0825ull,
      0x5c74a06404de9e4bull, 0x4ed752218188c8eaull, 0x00476e83af51e113ull, 0x180155e77ee57332ull,
      0xdf33bd30b572fbf6ull, 0x53498dce2e23c07aull, 0x4fa0e684b5a4dbacull, 0xc80fabe7167137e8ull,
      0xfa773be7328bf67aull, 0xefde53e69c172773ull, 0x9164f6d320515a65ull, 0x5959a5587a2c05afull,
      0xb91cb03f2d669895ull, 0x967a98e2c755f481ull, 0xff43814f6b1ad4a0ull, 0x2b4c3f18041fd75dull,
      0x0926b71ad3414d19ull, 0xef428299dbd8baaeull, 0xccf0fc9a3301dae3ull, 0x09059759ff73f8c1ull,
      0xedd8dbe69a5ebce3ull, 0xdaf67a982c10a2b7ull, 0xdaf67a982c10a2b7ull, 0x9dc1b657c15308a4ull,
      0x2d88c8096081cff0ull, 0x82d156e6ef3cab85ull,
    }},
  };
  // A reference to an array of exactly two, so both tables must keep one entry for each state of
  // the macro option.
  const expectation(&expected)[2] = is_lathe ? lathe : mill;
  for (const expectation& e : expected) {
    // Sets the macro option before any line is tokenised, since the items depend on it.
    fresh_program_store(false, e.macro);
    for (size_t i = 0; i < std::size(lines); ++i) {
      const uint64_t h = tokenized_hash(lines[i]);
      EXPECT_EQ(h, e.hashes[i]) << lines[i] << (e.macro ? " (macro)" : "");
    }
  }
}
