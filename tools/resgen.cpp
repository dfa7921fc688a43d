// Build-time resource generator: turns the data we author under resources/
// into the binary formats the control reads, and embeds generated files in
// the program. Runs on the build host only; every format is written
// big-endian where the control's loader expects big-endian, byte for byte.
//
//   resgen language CFG OUT TABLE [--inherit TABLE]... [--font-name NAME]
//          the English language block of configuration CFG (MILL or LATHE)
//          from the text tables; inherited tables are read first and their
//          texts outside this configuration's categories are left out
//   resgen synthetic8 CFG OUT | resgen synthetic16 CFG OUT
//          test language blocks: every text names its number, 8-bit or 16-bit
//   resgen marker TEXT OUT        a 20-byte marker record
//   resgen program OUT [FILE]     a built-in program slot (the file's text and
//                                 a 0 byte; only the 0 byte when there is none)
//   resgen container MANIFEST OUT the bitmap container (30 BMP pictures)
//   resgen planar PICTURE OUT     a picture in the planar bitmap format
//   resgen bmp PICTURE OUT        a picture as one 8-bit BMP file
//   resgen embed CFG OUT.cpp N=FILE...
//          a C++ source holding the files as resources found by number
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "screen/text_bases.h"

namespace {

using bytes = std::vector<uint8_t>;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "resgen: %s\n", why.c_str());
  std::exit(1);
}

bytes read_file(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  if (!f) die("cannot read " + name);
  return bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& name, const bytes& data) {
  std::ofstream f(name, std::ios::binary);
  if (!f) die("cannot write " + name);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  if (!f) die("cannot write " + name);
}

void put16(bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void put32(bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
void put_text(bytes& b, size_t at, const std::string& t) { std::memcpy(&b[at], t.data(), t.size()); }
void le16(bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void le32(bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// CRC-16, polynomial 0x8005, over big-endian 16-bit words: the check word
// written after the texts (the control does not read it).
uint16_t crc16_words(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i + 1 < n; i += 2) {
    crc ^= uint16_t((p[i] << 8) | p[i + 1]);
    for (int k = 0; k < 16; ++k) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x8005) : uint16_t(crc << 1);
  }
  return crc;
}

// ---------------------------------------------------------------- text tables

struct config {
  bool mill;
  int count;
  std::string version;     // block version text (12 characters)
  std::string font_version;
};

config config_of(const std::string& name) {
  if (name == "MILL") return {true, mill_text_count, "VER M16.01EN", "VER m1601"};
  if (name == "LATHE") return {false, lathe_text_count, "VER L09.01EN", "VER l0901"};
  die("configuration must be MILL or LATHE, not " + name);
}

using text_pieces = std::vector<std::string>;

// Parses one quoted piece starting at s[i] == '"'; returns the text.
std::string parse_piece(const std::string& s, size_t& i, const std::string& where) {
  std::string out;
  ++i;
  while (i < s.size() && s[i] != '"') {
    char c = s[i++];
    if (c != '\\') {
      if (uint8_t(c) > 0x7E || uint8_t(c) < 0x20) die(where + ": texts are printable ASCII; use \\x escapes");
      out += c;
      continue;
    }
    if (i >= s.size()) break;
    char e = s[i++];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      case 'x': {
        if (i + 2 > s.size() || !std::isxdigit(uint8_t(s[i])) || !std::isxdigit(uint8_t(s[i + 1])))
          die(where + ": \\x needs two hex digits");
        int v = std::stoi(s.substr(i, 2), nullptr, 16);
        if (v == 0) die(where + ": a text cannot hold a 0 byte; use another piece");
        out += char(v);
        i += 2;
        break;
      }
      default: die(where + ": unknown escape \\" + std::string(1, e));
    }
  }
  if (i >= s.size()) die(where + ": unterminated text");
  ++i;
  return out;
}

int category_by_name(const std::string& name) {
  for (int c = 0; c < TC_COUNT; ++c)
    if (name == text_categories[c].name) return c;
  return -1;
}

bool is_alarm_number(int text_number) { return text_number >= 0 && text_number < 738; }

// Help topics hold a title and a body (lines separated by \v) and end with
// an empty piece, as alarm texts do.
bool is_help_topic_number(const config& cfg, int text_number) {
  const int base = text_category_base(TC_HELP_TOPIC, cfg.mill);
  return text_number >= base && text_number < base + text_category_size(TC_HELP_TOPIC, cfg.mill);
}

// Reads a table into `texts` (text number -> pieces). Entries of an inherited
// table that this configuration has no room for are left out; in the
// configuration's own table they are errors.
void read_table(const std::string& file, const config& cfg, bool inherited, std::map<int, text_pieces>& texts) {
  std::ifstream f(file);
  if (!f) die("cannot read " + file);
  std::string line;
  int lineno = 0;
  std::map<int, int> seen;  // text number -> line, for duplicates in one file
  while (std::getline(f, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string where = file + ":" + std::to_string(lineno);
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    std::istringstream head(line.substr(i));
    std::string cat;
    long index = -1;
    head >> cat >> index;
    if (!head) die(where + ": expected CATEGORY INDEX \"TEXT\"");
    size_t q = line.find('"');
    if (q == std::string::npos) die(where + ": missing text");
    text_pieces pieces;
    while (q < line.size()) {
      if (line[q] == '"') {
        pieces.push_back(parse_piece(line, q, where));
      } else if (line[q] == ' ' || line[q] == '\t') {
        ++q;
      } else if (line[q] == '#') {
        break;
      } else {
        die(where + ": unexpected text after the pieces");
      }
    }
    int number = -1;
    bool fits = true;
    if (cat == "text") {
      number = int(index);
      fits = number >= 0 && number < cfg.count;
    } else if (cat == "alarm") {
      int h = int(index / 100), r = int(index % 100);
      if (h < 1 || h > 9) die(where + ": alarm numbers run from 101 to 999");
      text_category c = text_category(TC_ALARM_100 + h - 1);
      fits = r < text_category_size(c, cfg.mill);
      number = text_category_base(c, cfg.mill) + r;
    } else {
      int c;
      if (cat == "setting") {
        c = TC_SETTING_NAME;
        index -= 1;
      } else {
        c = category_by_name(cat);
      }
      if (c < 0) die(where + ": unknown category " + cat);
      fits = index >= 0 && index < text_category_size(text_category(c), cfg.mill);
      number = text_category_base(text_category(c), cfg.mill) + int(index);
    }
    if (!fits) {
      if (inherited) continue;
      die(where + ": " + cat + " " + std::to_string(index) + " lies outside its category");
    }
    if (is_alarm_number(number) && pieces.size() > 2) die(where + ": an alarm text has a title and a description");
    const bool topic = is_help_topic_number(cfg, number);
    if (topic && pieces.size() > 2) die(where + ": a help topic has a title and a body");
    if (!is_alarm_number(number) && !topic && pieces.size() != 1) die(where + ": this text has one piece");
    if (seen.count(number))
      die(where + ": text number " + std::to_string(number) + " already given on line " + std::to_string(seen[number]));
    seen[number] = lineno;
    texts[number] = pieces;
  }
}

// 16-bit units of a piece for the wide test language: the mark, the
// characters, the end word.
void append_piece(bytes& area, const std::string& piece, bool wide) {
  if (!wide) {
    area.insert(area.end(), piece.begin(), piece.end());
    area.push_back(0);
    return;
  }
  area.push_back(0xFF);
  area.push_back(0xFE);
  for (unsigned char c : piece) {
    area.push_back(0);
    area.push_back(c);
  }
  area.push_back(0);
  area.push_back(0);
}

struct block_names {
  std::string language;   // after "__T__"
  std::string font_name;  // font the language is drawn with
  bool wide;              // 16-bit texts
};

// Lays out a language block: header, offset table, texts, check word.
bytes build_block(const config& cfg, const std::map<int, text_pieces>& texts, const block_names& names) {
  const uint32_t count = uint32_t(cfg.count);
  const uint32_t table_at = 328;
  const uint32_t text_at = table_at + 4 * count;
  bytes area;
  std::vector<uint32_t> offsets(count);
  for (uint32_t n = 0; n < count; ++n) {
    offsets[n] = uint32_t(area.size());
    auto it = texts.find(int(n));
    if (it == texts.end()) {
      // An unused number: one empty piece, so it never runs into the next text.
      if (names.wide) {
        area.push_back(0);
        area.push_back(0);
      } else {
        area.push_back(0);
      }
      continue;
    }
    for (const std::string& p : it->second) append_piece(area, p, names.wide);
    if (is_alarm_number(int(n)) || is_help_topic_number(cfg, int(n))) {
      if (it->second.size() < 2) append_piece(area, "", names.wide);  // no description or body yet
      // Alarm texts and help topics end with an empty piece.
      if (names.wide) {
        area.push_back(0);
        area.push_back(0);
      } else {
        area.push_back(0);
      }
    }
  }
  if (area.size() % 2) area.push_back(0);  // keep the check word on a word boundary
  const uint32_t length = text_at + uint32_t(area.size());
  bytes b(length + 2, 0);
  put_text(b, 0, cfg.version);
  put32(b, 12, length);
  std::string marker = "__T__" + names.language;
  if (marker.size() > 15) die("language name too long: " + names.language);
  marker.resize(15, ' ');
  put_text(b, 16, marker);
  put_text(b, 32, names.font_name.substr(0, 15));
  put_text(b, 48, cfg.font_version);
  put_text(b, 64, "Zelk Fixed");
  put_text(b, 80, "Bitmap font converted from the X11 misc-fixed fonts.");
  put_text(b, 160, "Public domain.");
  put16(b, 244, 11);    // font metric of the 14-pixel font
  put16(b, 246, 8);     // cell width
  put16(b, 248, 14);    // height
  put16(b, 256, 0);     // character set
  put16(b, 258, 1);     // segments
  put16(b, 260, 1138);  // glyphs of the built-in fonts (codes 32..1169)
  put_text(b, 264, "1.00");
  for (int i = 269; i < 279; ++i) b[i] = ' ';
  put_text(b, 280, "   01/01/25");
  put32(b, 292, text_at);
  put32(b, 296, uint32_t(area.size()));
  put32(b, 300, table_at);
  put32(b, 304, text_at);
  put32(b, 308, count);
  for (uint32_t n = 0; n < count; ++n) put32(b, table_at + 4 * n, offsets[n]);
  std::memcpy(&b[text_at], area.data(), area.size());
  put16(b, length, crc16_words(&b[text_at], area.size()));
  return b;
}

int make_language(int argc, char** argv) {
  if (argc < 5) die("language CFG OUT TABLE [--inherit TABLE]... [--font-name NAME]");
  config cfg = config_of(argv[2]);
  std::string out = argv[3];
  std::vector<std::pair<std::string, bool>> tables;
  block_names names{"English", "zfixed14", false};
  for (int i = 4; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--inherit" && i + 1 < argc) {
      tables.push_back({argv[++i], true});
    } else if (a == "--font-name" && i + 1 < argc) {
      names.font_name = argv[++i];
    } else {
      tables.push_back({a, false});
    }
  }
  // Inherited tables first, the configuration's own tables over them.
  std::map<int, text_pieces> texts;
  for (auto& [file, inherited] : tables)
    if (inherited) read_table(file, cfg, true, texts);
  for (auto& [file, inherited] : tables)
    if (!inherited) read_table(file, cfg, false, texts);
  write_file(out, build_block(cfg, texts, names));
  return 0;
}

// Test languages: text n reads "T8 n" (8-bit) or, in the 16-bit block, a few
// Cyrillic letters and the number, so both the byte-pair swap and glyphs above
// code 255 are exercised.
int make_synthetic(int argc, char** argv, bool wide) {
  if (argc < 4) die("synthetic8|synthetic16 CFG OUT");
  config cfg = config_of(argv[2]);
  std::map<int, text_pieces> texts;
  for (int n = 0; n < cfg.count; ++n) {
    std::string t = (wide ? "T16 " : "T8 ") + std::to_string(n);
    texts[n] = {t};
  }
  block_names names{wide ? "Test16" : "Test8", "zfixed14", wide};
  bytes b = build_block(cfg, texts, names);
  if (wide) {
    // Put Cyrillic letters (codes 0x0422 0x0415 0x0421 0x0422, "TEST") in
    // front of every text: rebuild the text area with them.
    const uint32_t count = uint32_t(cfg.count);
    const uint32_t text_at = 328 + 4 * count;
    bytes area;
    std::vector<uint32_t> offsets(count);
    static const uint16_t cyr[] = {0x0422, 0x0415, 0x0421, 0x0422, 0x0020};
    for (uint32_t n = 0; n < count; ++n) {
      offsets[n] = uint32_t(area.size());
      area.push_back(0xFF);
      area.push_back(0xFE);
      for (uint16_t u : cyr) {
        area.push_back(uint8_t(u >> 8));
        area.push_back(uint8_t(u));
      }
      for (char c : std::to_string(n)) {
        area.push_back(0);
        area.push_back(uint8_t(c));
      }
      area.push_back(0);
      area.push_back(0);
      if (is_alarm_number(int(n))) {  // empty description and the end piece
        area.insert(area.end(), {0, 0, 0, 0});
      }
    }
    const uint32_t length = text_at + uint32_t(area.size());
    b.resize(length + 2);
    put32(b, 12, length);
    put32(b, 296, uint32_t(area.size()));
    for (uint32_t n = 0; n < count; ++n) put32(b, 328 + 4 * n, offsets[n]);
    std::memcpy(&b[text_at], area.data(), area.size());
    put16(b, length, crc16_words(&b[text_at], area.size()));
  }
  write_file(argv[3], b);
  return 0;
}

// ---------------------------------------------------------------- markers

int make_marker(int argc, char** argv) {
  if (argc < 4) die("marker TEXT OUT");
  std::string t = argv[2];
  if (t.size() > 15) die("marker text too long");
  t.resize(15, ' ');
  bytes b(20, 0);
  put_text(b, 0, t);
  b[15] = 0;
  b[18] = 0x2C;  // four bytes after the name that nothing reads
  b[19] = 0xF3;
  write_file(argv[3], b);
  return 0;
}

int make_program(int argc, char** argv) {
  if (argc < 3) die("program OUT [FILE]");
  bytes b;
  if (argc >= 4) {
    b = read_file(argv[3]);
  }
  b.push_back(0);
  write_file(argv[2], b);
  return 0;
}

// ---------------------------------------------------------------- pictures

// A picture drawn as text: "size W H", optionally "scale N" (each character
// stands for N x N pixels; the rows then hold ceil(W / N) characters and there
// are ceil(H / N) of them, cut to W x H), "colour C BYTE" lines binding a
// character to a palette byte (3-3-2: red bits 0-2, green 3-5, blue 6-7),
// then the rows.
struct picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // row after row from the top
};

picture read_picture(const std::string& file) {
  std::ifstream f(file);
  if (!f) die("cannot read " + file);
  std::map<char, uint8_t> colours;
  picture p;
  int scale = 1;
  std::vector<uint8_t> art;
  std::string line;
  int lineno = 0;
  while (std::getline(f, line)) {
    ++lineno;
    std::string where = file + ":" + std::to_string(lineno);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#", 0) == 0 && p.width == 0) continue;
    if (line.rfind("size ", 0) == 0) {
      std::istringstream s(line.substr(5));
      s >> p.width >> p.height;
      if (!s || p.width <= 0 || p.height <= 0 || p.width > 1024 || p.height > 768) die(where + ": bad size");
      continue;
    }
    if (line.rfind("scale ", 0) == 0) {
      scale = std::atoi(line.c_str() + 6);
      if (scale < 1 || scale > 16) die(where + ": bad scale");
      continue;
    }
    if (line.rfind("colour ", 0) == 0) {
      if (line.size() < 10) die(where + ": colour C BYTE");
      colours[line[7]] = uint8_t(std::strtol(line.c_str() + 9, nullptr, 0));
      continue;
    }
    if (line.empty() && art.empty()) continue;
    if (p.width == 0) die(where + ": size must come first");
    const int aw = (p.width + scale - 1) / scale;
    if (int(line.size()) != aw) die(where + ": row must be " + std::to_string(aw) + " characters");
    for (char c : line) {
      auto it = colours.find(c);
      if (it == colours.end()) die(where + ": no colour for '" + std::string(1, c) + "'");
      art.push_back(it->second);
    }
  }
  const int aw = (p.width + scale - 1) / scale, ah = (p.height + scale - 1) / scale;
  if (int(art.size()) != aw * ah) die(file + ": wrong number of rows");
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(art[size_t((y / scale) * aw + x / scale)]);
  return p;
}

// One 8-bit BMP file with the 3-3-2 palette; a picture of 0 x 0 is an empty slot.
bytes bmp_of(const picture& p) {
  const uint32_t row = uint32_t((p.width + 3) & ~3);
  const uint32_t data_at = 14 + 40 + 256 * 4;
  const uint32_t size = data_at + row * uint32_t(p.height);
  bytes b;
  b.push_back('B');
  b.push_back('M');
  le32(b, size);
  le32(b, 0);
  le32(b, data_at);
  le32(b, 40);
  le32(b, uint32_t(p.width));
  le32(b, uint32_t(p.height));
  le16(b, 1);
  le16(b, 8);
  le32(b, 0);
  le32(b, row * uint32_t(p.height));
  le32(b, 2835);
  le32(b, 2835);
  le32(b, 256);
  le32(b, 0);
  for (int i = 0; i < 256; ++i) {
    int r = (i & 7) * 255 / 7, g = ((i >> 3) & 7) * 255 / 7, bl = ((i >> 6) & 3) * 255 / 3;
    b.push_back(uint8_t(bl));
    b.push_back(uint8_t(g));
    b.push_back(uint8_t(r));
    b.push_back(0);
  }
  for (int y = p.height - 1; y >= 0; --y) {  // rows bottom-up
    for (int x = 0; x < p.width; ++x) b.push_back(p.pixels[size_t(y * p.width + x)]);
    for (uint32_t x = uint32_t(p.width); x < row; ++x) b.push_back(0);
  }
  return b;
}

int make_bmp(int argc, char** argv) {
  if (argc < 4) die("bmp PICTURE OUT");
  write_file(argv[3], bmp_of(read_picture(argv[2])));
  return 0;
}

// Container manifest: "SLOT NAME FILE" lines for slots 0..29, FILE "-" for a
// slot that no picture fills yet. Files are relative to the manifest.
int make_container(int argc, char** argv) {
  if (argc < 4) die("container MANIFEST OUT");
  std::string manifest = argv[2];
  std::string dir = manifest.substr(0, manifest.find_last_of('/') + 1);
  std::ifstream f(manifest);
  if (!f) die("cannot read " + manifest);
  std::vector<std::string> files(30);
  std::vector<bool> named(30, false);
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int slot = -1;
    std::string name, file;
    s >> slot >> name >> file;
    if (!s || slot < 0 || slot >= 30 || named[size_t(slot)]) die(manifest + ": bad line: " + line);
    named[size_t(slot)] = true;
    if (file != "-") files[size_t(slot)] = dir + file;
  }
  bytes out;
  for (int i = 0; i < 30; ++i) {
    if (!named[size_t(i)]) die(manifest + ": slot " + std::to_string(i) + " missing");
    picture p;
    if (!files[size_t(i)].empty()) p = read_picture(files[size_t(i)]);
    bytes b = bmp_of(p);
    out.insert(out.end(), b.begin(), b.end());
  }
  write_file(argv[3], out);
  return 0;
}

// Planar bitmap: magic, width, height, then per row ceil(width / 32) groups of
// three 32-bit planes, all little-endian; pixel = 7 p0 + 56 p1 + 192 p2, so a
// planar picture uses only the eight colours those bits give.
int make_planar(int argc, char** argv) {
  if (argc < 4) die("planar PICTURE OUT");
  picture p = read_picture(argv[2]);
  bytes b;
  le32(b, 0x4D42);
  le32(b, uint32_t(p.width));
  le32(b, uint32_t(p.height));
  for (int y = 0; y < p.height; ++y) {
    for (int g = 0; g < (p.width + 31) / 32; ++g) {
      uint32_t planes[3] = {0, 0, 0};
      for (int i = 0; i < 32 && g * 32 + i < p.width; ++i) {
        uint8_t px = p.pixels[size_t(y * p.width + g * 32 + i)];
        bool b0 = (px & 7) != 0, b1 = (px & 56) != 0, b2 = (px & 192) != 0;
        if (px != uint8_t((b0 ? 7 : 0) + (b1 ? 56 : 0) + (b2 ? 192 : 0)))
          die(std::string(argv[2]) + ": planar pictures use only 0, 7, 56, 63, 192, 199, 248, 255");
        if (b0) planes[0] |= 0x80000000u >> i;
        if (b1) planes[1] |= 0x80000000u >> i;
        if (b2) planes[2] |= 0x80000000u >> i;
      }
      for (uint32_t w : planes) le32(b, w);
    }
  }
  write_file(argv[3], b);
  return 0;
}

// ---------------------------------------------------------------- embedding

int make_embed(int argc, char** argv) {
  if (argc < 4) die("embed CFG OUT.cpp N=FILE...");
  std::string out = argv[3];
  std::ostringstream s;
  s << "// Generated by tools/resgen from the resources of configuration " << argv[2] << ". Do not edit.\n"
    << "#include \"emulator/resources.h\"\n\n";
  std::vector<std::pair<int, std::string>> entries;
  for (int i = 4; i < argc; ++i) {
    std::string a = argv[i];
    size_t eq = a.find('=');
    if (eq == std::string::npos) die("embed wants N=FILE, not " + a);
    int number = std::atoi(a.substr(0, eq).c_str());
    for (auto& e : entries)
      if (e.first == number) die("resource " + std::to_string(number) + " given twice");
    bytes data = read_file(a.substr(eq + 1));
    std::string sym = "resource_" + std::to_string(number);
    s << "alignas(16) static const unsigned char " << sym << "[" << (data.empty() ? 1 : data.size()) << "] = {";
    for (size_t k = 0; k < data.size(); ++k) {
      if (k % 24 == 0) s << "\n";
      s << unsigned(data[k]) << ",";
    }
    s << "};\n";
    entries.push_back({number, sym + "|" + std::to_string(data.size())});
  }
  s << "\nconst host_resource_rec host_resources[] = {\n";
  for (auto& [number, v] : entries) {
    std::string sym = v.substr(0, v.find('|'));
    s << "    {" << number << ", " << sym << ", " << v.substr(v.find('|') + 1) << "},\n";
  }
  s << "    {0, nullptr, 0}};\n";
  std::string text = s.str();
  // Leave an unchanged file alone so the build does not recompile it.
  std::ifstream old(out, std::ios::binary);
  if (old) {
    std::string was((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (was == text) return 0;
  }
  write_file(out, bytes(text.begin(), text.end()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) die("usage: resgen language|synthetic8|synthetic16|marker|program|container|planar|bmp|embed ...");
  std::string cmd = argv[1];
  if (cmd == "language") return make_language(argc, argv);
  if (cmd == "synthetic8") return make_synthetic(argc, argv, false);
  if (cmd == "synthetic16") return make_synthetic(argc, argv, true);
  if (cmd == "marker") return make_marker(argc, argv);
  if (cmd == "program") return make_program(argc, argv);
  if (cmd == "container") return make_container(argc, argv);
  if (cmd == "planar") return make_planar(argc, argv);
  if (cmd == "bmp") return make_bmp(argc, argv);
  if (cmd == "embed") return make_embed(argc, argv);
  die("unknown command " + cmd);
}
