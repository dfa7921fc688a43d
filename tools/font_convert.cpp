// Build-time converter: a BDF bitmap font into the control's font record.
//
//   font_convert BDF OUT NAME CELL_WIDTH CELL_HEIGHT LEFT TOP METRIC FACE
//
// Every character code from 32 to 1169 gets a glyph of CELL_WIDTH x
// CELL_HEIGHT pixels: the BDF glyph of that code (the code is its ISO 10646
// number), placed with the font's baseline TOP rows below the font ascent's
// usual place and shifted LEFT columns right; a blank glyph where the source
// has none. The record is written as stored in a resource: header numbers
// big-endian, glyph rows big-endian 16-bit words (bit 15 leftmost), and the
// check word, computed over the record as it stands after loading (numbers
// native, little-endian), stored little-endian after the glyph data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int first_code = 32;
constexpr int last_code = 1169;
constexpr int header_size = 328;
constexpr int segment_size = 40;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "font_convert: %s\n", why.c_str());
  std::exit(1);
}

struct bdf_glyph {
  int width = 0, height = 0, x_offset = 0, y_offset = 0;
  std::vector<uint32_t> rows;  // bit 31 leftmost
};

struct bdf_font {
  int ascent = 0, descent = 0;
  std::string copyright;
  std::map<int, bdf_glyph> glyphs;
};

bdf_font read_bdf(const std::string& path) {
  std::ifstream in(path);
  if (!in) die("cannot open " + path);
  bdf_font font;
  std::string line;
  int code = -1;
  bdf_glyph glyph;
  bool in_bitmap = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (in_bitmap) {
      if (key == "ENDCHAR") {
        in_bitmap = false;
        if (code >= first_code && code <= last_code) font.glyphs[code] = glyph;
        continue;
      }
      uint32_t bits = uint32_t(std::strtoul(key.c_str(), nullptr, 16));
      size_t digits = key.size();
      glyph.rows.push_back(digits >= 8 ? bits : bits << (32 - 4 * digits));
      continue;
    }
    if (key == "FONT_ASCENT") words >> font.ascent;
    else if (key == "FONT_DESCENT") words >> font.descent;
    else if (key == "COPYRIGHT") {
      size_t q0 = line.find('"'), q1 = line.rfind('"');
      if (q0 != std::string::npos && q1 > q0) font.copyright = line.substr(q0 + 1, q1 - q0 - 1);
    } else if (key == "STARTCHAR") {
      glyph = bdf_glyph();
      code = -1;
    } else if (key == "ENCODING") words >> code;
    else if (key == "BBX") words >> glyph.width >> glyph.height >> glyph.x_offset >> glyph.y_offset;
    else if (key == "BITMAP") in_bitmap = true;
  }
  if (font.glyphs.empty()) die(path + ": no glyphs between codes 32 and 1169");
  return font;
}

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {  // native (little-endian)
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void put_text(std::vector<uint8_t>& b, size_t at, const std::string& t, size_t room) {
  std::memcpy(&b[at], t.data(), t.size() < room ? t.size() : room - 1);
}
// Turns a native field into big-endian in place.
void swap16(std::vector<uint8_t>& b, size_t at) { std::swap(b[at], b[at + 1]); }
void swap32(std::vector<uint8_t>& b, size_t at) {
  std::swap(b[at], b[at + 3]);
  std::swap(b[at + 1], b[at + 2]);
}

// CRC-16, polynomial 0x8005, most significant bit first, over native 16-bit words.
uint16_t check_of(const uint8_t* data, size_t bytes) {
  uint16_t check = 0;
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    check ^= uint16_t(data[i] | (data[i + 1] << 8));
    for (int b = 0; b < 16; ++b) check = (check & 0x8000) ? uint16_t((check << 1) ^ 0x8005) : uint16_t(check << 1);
  }
  return check;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 10) die("usage: font_convert BDF OUT NAME CELL_WIDTH CELL_HEIGHT LEFT TOP METRIC FACE");
  bdf_font font = read_bdf(argv[1]);
  std::string out_path = argv[2], name = argv[3], face = argv[9];
  int cell_w = std::atoi(argv[4]), cell_h = std::atoi(argv[5]);
  int left = std::atoi(argv[6]), top = std::atoi(argv[7]), metric = std::atoi(argv[8]);
  if (cell_w < 8 || cell_w > 16 || cell_h < 11 || cell_h > 45) die("cell size out of range");
  if (font.copyright.empty()) die(std::string(argv[1]) + ": no COPYRIGHT property");

  const int glyph_count = last_code - first_code + 1;
  const size_t glyph_bytes = size_t(2 * cell_h + 2);
  const size_t size = header_size + segment_size + glyph_count * glyph_bytes + 2;
  const uint32_t length = uint32_t(size - 3);  // the glyph data ends at length + 1
  std::vector<uint8_t> r(size, 0);

  // Header, numbers native for now.
  std::memset(&r[0], ' ', 11);
  put32(r, 12, length);
  put_text(r, 16, "__ZELK__FONT___", 16);
  put_text(r, 32, name, 16);
  put_text(r, 48, "VER Z1.00", 16);
  // Face name and two notice lines, each ended by a 0.
  std::string notices[3] = {face, font.copyright, "Converted from the X11 misc-fixed fonts."};
  size_t at = 64;
  for (const std::string& n : notices) {
    put_text(r, at, n, 240 - at);
    at += n.size() + 1;
    if (at >= 240) die("notices do not fit");
  }
  put16(r, 244, uint16_t(metric));
  put16(r, 246, uint16_t(cell_w));
  put16(r, 248, uint16_t(cell_h));
  put16(r, 256, 0);  // character set 0
  put16(r, 258, 1);  // one segment
  put16(r, 260, uint16_t(glyph_count));

  // The segment record.
  put_text(r, header_size, "Segment 0", 16);
  put16(r, header_size + 16, 0);
  put16(r, header_size + 18, uint16_t(glyph_count));
  put16(r, header_size + 24, first_code);
  put16(r, header_size + 26, last_code);

  // Glyphs: the baseline sits `ascent + top` rows from the top of the cell.
  const int baseline = font.ascent + top;
  uint8_t* g = &r[header_size + segment_size];
  for (int code = first_code; code <= last_code; ++code, g += glyph_bytes) {
    g[0] = uint8_t(cell_h);
    g[1] = uint8_t(cell_w);
    auto found = font.glyphs.find(code);
    if (found == font.glyphs.end()) continue;  // a blank glyph
    const bdf_glyph& src = found->second;
    std::vector<uint16_t> rows(size_t(cell_h), 0);
    for (int sr = 0; sr < src.height && sr < int(src.rows.size()); ++sr) {
      int y = baseline - (src.y_offset + src.height) + sr;
      if (y < 0 || y >= cell_h) continue;
      for (int sc = 0; sc < src.width; ++sc) {
        if (!((src.rows[size_t(sr)] >> (31 - sc)) & 1)) continue;
        int x = left + src.x_offset + sc;
        if (x < 0 || x >= cell_w) continue;
        rows[size_t(y)] |= uint16_t(0x8000 >> x);
      }
    }
    for (int row = 0; row < cell_h; ++row) {
      g[2 + 2 * row] = uint8_t(rows[size_t(row)] >> 8);
      g[3 + 2 * row] = uint8_t(rows[size_t(row)]);
    }
  }

  // The 20-pixel font carries the large decimal point of the position
  // sub-pages: 0xC2 is a bold point on the baseline, written between the
  // whole digits and the fraction; 0xC0 is a blank spacer cell.
  if (cell_h == 20) {
    auto glyph_of = [&](int code) { return &r[header_size + segment_size + size_t(code - first_code) * glyph_bytes]; };
    uint8_t* spacer = glyph_of(0xC0);
    uint8_t* point = glyph_of(0xC2);
    std::memset(spacer + 2, 0, size_t(2 * cell_h));
    std::memset(point + 2, 0, size_t(2 * cell_h));
    const uint16_t dot = uint16_t(0xF000 >> (cell_w / 2 - 2));  // four pixels wide, centred
    for (int row = baseline - 4; row < baseline; ++row) {
      if (row < 0 || row >= cell_h) continue;
      point[2 + 2 * row] = uint8_t(dot >> 8);
      point[3 + 2 * row] = uint8_t(dot);
    }
  }

  // The check word, over the marker and what follows up to the glyph data's
  // last byte but one, as the record reads once loaded.
  uint16_t check = check_of(&r[16], length - 16);
  put16(r, length + 1, check);

  // Stored form: the numbers the loader turns into native order go big-endian.
  swap32(r, 12);
  for (size_t off = 244; off <= 260; off += 2) swap16(r, off);
  for (size_t off : {12, 16, 18, 20, 24, 26}) swap16(r, header_size + off);

  std::ofstream out(out_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size()));
  if (!out) die("cannot write " + out_path);
  return 0;
}
