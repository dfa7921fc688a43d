// The font area loader of the host start-up: the three built-in fonts, the
// font files "fonts/*.bin" beside the program and the end marker, copied
// one after another into the font area with their header numbers turned
// from big-endian into native order. Runs on the UI thread before the worker
// threads start; writes only the font area.
//
// A built-in font that is missing, damaged or without room stops the loading
// with the message box "Could not open font resource N: E" (E the error
// number), and the control goes on with the fonts loaded before it.
// Sound form: every font file is checked before anything of it is copied
// (marker, length against the file size, segment records and glyph data
// inside its length, room in the area); a file that fails is skipped with a
// line on standard error. Files are taken in name order.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/memory_images.h"
#include "emulator/platform/platform.h"
#include "emulator/resources.h"
#include "screen/fonts.h"

namespace {

constexpr uint32_t marker_record_size = 20;

uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
void to_native16(uint8_t* p) {
  uint16_t v = be16(p);
  std::memcpy(p, &v, 2);
}
void to_native32(uint8_t* p) {
  uint32_t v = be32(p);
  std::memcpy(p, &v, 4);
}

// Header numbers and the first segment record, big-endian to native, in place.
void convert_font_header(uint8_t* record) {
  to_native32(record + font_length_offset);
  for (int off = 244; off <= 260; off += 2) to_native16(record + off);
  uint8_t* seg = record + font_header_size;
  for (int off : {12, 16, 18, 20, 24, 26}) to_native16(seg + off);
}

// Why a font record as stored (big-endian) cannot be loaded, or null when it can.
const char* font_record_fault(const uint8_t* data, uint64_t size) {
  if (size < uint64_t(font_header_size) + font_segment_size) return "shorter than a header and a segment record";
  if (std::memcmp(data + font_marker_offset, "__ZELK__FONT__", 14) != 0) return "no font marker";
  uint64_t length = be32(data + font_length_offset);
  if (length + 3 > size) return "length beyond the end of the file";
  uint32_t segments = be16(data + font_segments_offset);
  uint64_t data_start = font_header_size + uint64_t(font_segment_size) * segments;
  if (segments < 1 || data_start > length + 1) return "segment records do not fit its length";
  const uint8_t* seg = data + font_header_size;
  uint32_t first = be16(seg + segment_first_offset), last = be16(seg + segment_last_offset);
  uint32_t height = be16(data + font_height_offset);
  if (last < first) return "inverted code range";
  if (uint64_t(last - first + 1) * (2 * uint64_t(height) + 2) > length + 1 - data_start)
    return "glyph data does not fit its length";
  return nullptr;
}

bool ends_with_bin(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(std::tolower(uint8_t(c)));
  return tail == ".bin";
}

// Stops the loading on a built-in font that cannot be used: the error
// number is the lookup's for a missing resource, EINVAL for a damaged record
// and ENOSPC when it does not fit.
uint32_t refuse_font_resource(int32_t number, int error, const char* fault) {
  if (fault != nullptr) std::fprintf(stderr, "zelk4win: font resource %d: %s\n", int(number), fault);
  char text[64];
  std::snprintf(text, sizeof text, "Could not open font resource %d: %d", int(number), error);
  platform::message_box(text, "Error", platform::box_icon::none);
  return 0;
}

// Reads an opened font file into `at`, where `room` bytes are free; null
// with *size set, or why the file is refused (nothing of it then stays).
const char* read_font_file(std::FILE* f, uint8_t* at, uint64_t room, uint64_t* size) {
  // The record's length from its header first: a file that cannot hold the
  // record it declares, or does not fit, is refused without reading it.
  if (std::fseek(f, font_length_offset, SEEK_SET) != 0) return "cannot be read";
  const uint32_t length = read_file_u32_be(f);
  if (std::feof(f)) return "shorter than a header and a segment record";
  if (std::fseek(f, 0, SEEK_END) != 0) return "cannot be read";
  const long end = std::ftell(f);
  if (end < 0) return "cannot be read";
  *size = uint64_t(end);
  if (uint64_t(length) + 3 > *size) return "length beyond the end of the file";
  if (*size > room) return "it does not fit the font area";
  std::rewind(f);
  const char* fault = std::fread(at, 1, *size, f) == *size ? font_record_fault(at, *size) : "cannot be read";
  if (fault != nullptr) std::memset(at, 0, *size);
  return fault;
}

}  // namespace

uint32_t load_fonts_from(const char* folder) {
  uint64_t pos = 0;
  // Room kept at the end for the end marker and the record after it.
  const uint64_t limit = font_area_size - 2 * marker_record_size;
  for (int32_t number : {RES_FONT_14, RES_FONT_17, RES_FONT_20}) {
    uint32_t size = 0;
    const uint8_t* res = find_host_resource(number, &size);
    if (res == nullptr) return refuse_font_resource(number, errno, nullptr);
    if (const char* fault = font_record_fault(res, size)) return refuse_font_resource(number, EINVAL, fault);
    if (pos + size > limit) return refuse_font_resource(number, ENOSPC, "no room");
    std::memcpy(font_area + pos, res, size);
    convert_font_header(font_area + pos);
    pos += size;
  }

  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && ends_with_bin(entry.path().filename().string())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) continue;  // cannot be opened: skipped
    uint64_t size = 0;
    const char* fault = read_font_file(f, font_area + pos, limit - pos, &size);
    std::fclose(f);
    if (fault != nullptr) {
      std::fprintf(stderr, "zelk4win: font file %s skipped: %s\n", path.c_str(), fault);
      continue;
    }
    convert_font_header(font_area + pos);
    pos += size;
  }

  uint32_t size = 0;
  const uint8_t* end_marker = find_host_resource(RES_FONT_END_MARKER, &size);
  if (end_marker == nullptr || size > marker_record_size) {
    std::fprintf(stderr, "Could not open %s\n", "font end marker resource 2004");
    return 0;
  }
  std::memcpy(font_area + pos, end_marker, size);
  pos += size;
  uint32_t list_size = 0;
  const uint8_t* list_marker = find_host_resource(RES_LIST_MARKER, &list_size);
  if (list_marker != nullptr && list_size <= marker_record_size) std::memcpy(font_area + pos, list_marker, list_size);
  return uint32_t(pos);
}

uint32_t load_fonts() { return load_fonts_from("fonts"); }
