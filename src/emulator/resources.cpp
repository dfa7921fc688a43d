// Host resources and their start-up loaders. The resources are generated at
// build time (tools/resgen) and linked in as one table. The language loader
// fills the start of the flash image: the "__T__END" record, the engraving
// program slot (MILL only), the "__T__FLS" record, the English block and the
// language files of the host folder, then one more "__T__FLS" record, and zeroes the
// rest of that flash sector, so blocks the control loads later start beyond
// the built-in ones and never cut them. Every block is checked against its
// own length and the room left before anything is copied, and is turned into
// native order by the one conversion routine the other loaders share.
// Runs on the UI thread before the worker threads start.
#include "emulator/resources.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "emulator/memory_images.h"
#include "emulator/platform/platform.h"
#include "screen/format.h"

uint8_t bitmap_container[bitmap_container_size];
const uint8_t* bitmap_pictures[bitmap_picture_count];
uint32_t language_builtin_end;

static_assert(std::endian::native == std::endian::little, "the loaders swap big-endian data for a little-endian host");

const host_resource_rec* host_resource_table = host_resources;

const uint8_t* find_host_resource(int32_t number, uint32_t* size) {
  for (const host_resource_rec* r = host_resource_table; r->data; ++r) {
    if (r->number == number) {
      if (size) *size = r->size;
      return r->data;
    }
  }
  if (size) *size = 0;
  errno = ENOENT;
  return nullptr;
}

// ---------------------------------------------------------------- blocks

static uint32_t read_u32(const uint8_t* p, bool big_endian) {
  if (big_endian) return load_u32_be(p);
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint32_t language_block_extent(const uint8_t* b, uint32_t avail, bool big_endian) {
  if (avail < lang_header_size) return 0;
  if (std::memcmp(b + lang_marker_offset, "__T__", 5) != 0) return 0;
  const uint32_t length = read_u32(b + lang_length_offset, big_endian);
  const uint32_t text_at = read_u32(b + lang_text_at_offset, big_endian);
  const uint32_t text_size = read_u32(b + lang_text_size_offset, big_endian);
  const uint32_t table_at = read_u32(b + lang_table_at_offset, big_endian);
  const uint32_t text_at2 = read_u32(b + lang_text_at2_offset, big_endian);
  const uint32_t count = read_u32(b + lang_count_offset, big_endian);
  // Text numbers are 16-bit signed, so a block holds at most 32767 texts.
  if (table_at != lang_header_size || count == 0 || count > 32767) return 0;
  if (text_at != text_at2 || text_at != lang_header_size + 4 * count) return 0;
  if (length > avail || text_at > length || length - text_at != text_size) return 0;
  // Offsets ascend and each text starts inside the text area.
  uint32_t previous = 0;
  for (uint32_t n = 0; n < count; ++n) {
    uint32_t off = read_u32(b + table_at + 4 * n, big_endian);
    if (off < previous || off >= text_size) return 0;
    previous = off;
  }
  // The check word follows the texts when there is room for it.
  return std::min(avail, length + 2);
}

uint32_t convert_language_block(uint8_t* b, uint32_t avail) {
  const uint32_t extent = language_block_extent(b, avail, true);
  if (extent == 0) return 0;
  static const uint32_t fields16[] = {244, 246, 248, 250, 252, 254, 256, 258, 260};
  static const uint32_t fields32[] = {12, 292, 296, 300, 304, 308};
  for (uint32_t at : fields16) {
    uint16_t v = load_u16_be(b + at);
    std::memcpy(b + at, &v, 2);
  }
  for (uint32_t at : fields32) {
    uint32_t v = load_u32_be(b + at);
    std::memcpy(b + at, &v, 4);
  }
  uint32_t text_at, text_size;
  std::memcpy(&text_at, b + lang_text_at_offset, 4);
  std::memcpy(&text_size, b + lang_text_size_offset, 4);
  for (uint32_t at = lang_header_size; at < text_at; at += 4) {
    uint32_t v = load_u32_be(b + at);
    std::memcpy(b + at, &v, 4);
  }
  // A text area that starts above 0x7F holds 16-bit texts: exchange each
  // byte pair. An odd last byte stays as it is.
  uint8_t* area = b + text_at;
  if (text_size > 0 && area[0] > 0x7F)
    for (uint32_t i = 0; i + 1 < text_size; i += 2) std::swap(area[i], area[i + 1]);
  return extent;
}

// ---------------------------------------------------------------- languages

// Copies resource `number` to the language area at *pos; false (with a line
// on standard error) when it is missing or does not fit.
static bool place_resource(int32_t number, uint32_t* pos, uint32_t room_end) {
  uint32_t size = 0;
  const uint8_t* data = find_host_resource(number, &size);
  if (!data) {
    std::fprintf(stderr, "Could not open resource #%d\n", int(number));
    return false;
  }
  if (size > room_end - *pos) {
    std::fprintf(stderr, "Resource #%d does not fit the language area\n", int(number));
    return false;
  }
  std::memcpy(flash_image + *pos, data, size);
  *pos += size;
  return true;
}

// Names of the language files in `folder` for this software version
// ("M1601*.BIN" from "VER M16.01X"), sorted so every start loads them alike.
static std::vector<std::string> language_file_names(const char* folder) {
  const char* v = get_version_text();
  char pattern[16];
  std::snprintf(pattern, sizeof pattern, "%c%c%c%c%c*.BIN", v[4], v[5], v[6], v[8], v[9]);
  std::vector<std::string> names;
  DIR* d = opendir(folder);
  if (!d) return names;
  while (dirent* e = readdir(d))
    if (fnmatch(pattern, e->d_name, FNM_CASEFOLD) == 0) names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Appends one language file at *pos: the whole file is read into the area
// first, then checked and converted; a file that does not fit or is not a
// consistent block is cleared again and skipped.
static void place_language_file(const std::string& path, uint32_t* pos, uint32_t room_end) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;  // cannot be opened: skipped
  const uint32_t room = room_end - *pos;
  uint8_t* at = flash_image + *pos;
  size_t got = std::fread(at, 1, room, f);
  int more = std::fgetc(f);
  std::fclose(f);
  if (more != EOF) {
    std::memset(at, 0, got);
    std::fprintf(stderr, "Language file %s does not fit the language area; skipped\n", path.c_str());
    return;
  }
  got &= ~size_t(1);  // the file is copied in 16-bit units
  uint32_t used = convert_language_block(at, uint32_t(got));
  if (used == 0) {
    std::memset(at, 0, got);
    std::fprintf(stderr, "Language file %s is not a consistent language block; skipped\n", path.c_str());
    return;
  }
  if (got > used) std::memset(at + used, 0, got - used);  // nothing after the check word
  *pos += used;
}

int load_languages_from(const char* folder) {
  // Room for the closing marker record is kept at the end.
  const uint32_t room_end = get_flash_end() - 20;
  uint32_t pos = 0;
  language_builtin_end = 0;
  if (!place_resource(RES_END_MARKER, &pos, room_end)) return 0;
  // The engraving program's slot (MILL: the LATHE has no engraving program
  // and reads no resource 2001) has a fixed size, so the blocks behind it
  // stay where they are when the control stores the program's stored form.
  if constexpr (is_mill) {
    const uint32_t slot = pos;
    if (room_end - pos < engraving_slot_size) return 0;
    std::memset(flash_image + slot, 0, engraving_slot_size);
    uint32_t text_size = 0;
    const uint8_t* text = find_host_resource(RES_ENGRAVING_PROGRAM, &text_size);
    if (text && text_size <= engraving_slot_size) std::memcpy(flash_image + slot, text, text_size);
    else std::fprintf(stderr, "Could not place resource #%d\n", int(RES_ENGRAVING_PROGRAM));
    pos = slot + engraving_slot_size;
  }
  if (!place_resource(RES_LIST_MARKER, &pos, room_end)) return 0;
  const uint32_t english = pos;
  if (!place_resource(RES_ENGLISH_BLOCK, &pos, room_end)) return 0;
  if (convert_language_block(flash_image + english, pos - english) == 0) {
    std::fprintf(stderr, "The built-in English block is inconsistent\n");
    std::memset(flash_image + english, 0, pos - english);
    pos = english;
  }
  for (const std::string& name : language_file_names(folder))
    place_language_file(std::string(folder) + "/" + name, &pos, room_end);
  // Close the built-in list and clear the rest of its sector.
  uint32_t size = 0;
  const uint8_t* marker = find_host_resource(RES_LIST_MARKER, &size);
  std::memcpy(flash_image + pos, marker, size);
  pos += size;
  const uint32_t sector = get_flash_sector_size();
  uint32_t end = (pos + sector - 1) / sector * sector;
  if (end > get_flash_end()) end = get_flash_end();
  std::memset(flash_image + pos, 0, end - pos);
  language_builtin_end = end;
  return 0;
}

int load_languages() { return load_languages_from("languages"); }

// ---------------------------------------------------------------- pictures

void load_bitmap_resource() {
  uint32_t size = 0;
  const uint8_t* data = find_host_resource(RES_BITMAP_CONTAINER, &size);
  if (!data || size > bitmap_container_size) {
    platform::message_box("Error loading bitmap resource", "Error", platform::box_icon::error);
    return;
  }
  std::memcpy(bitmap_container, data, size);
  // The pictures follow one another; each BMP file gives its own size.
  for (const uint8_t*& p : bitmap_pictures) p = nullptr;
  uint32_t at = 0;
  for (int i = 0; i < bitmap_picture_count && at + 14 <= size; ++i) {
    const uint32_t file_size = uint32_t(bitmap_container[at + 2]) | uint32_t(bitmap_container[at + 3]) << 8 |
                uint32_t(bitmap_container[at + 4]) << 16 | uint32_t(bitmap_container[at + 5]) << 24;
    if (bitmap_container[at] != 'B' || bitmap_container[at + 1] != 'M' || file_size < 14 || file_size > size - at) break;
    bitmap_pictures[i] = bitmap_container + at;
    at += file_size;
  }
}
