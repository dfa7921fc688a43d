// The host side of the control's picture: the window's 8-bit copy of the
// frame buffer, the fixed 3-3-2 palette, the copy of changed rectangles into
// the main window, and the PrintScreen snapshot file. The frame-buffer driver
// writes pixels on the CNC thread; the platform layer copies them on the UI
// thread.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

inline constexpr int screen_bitmap_width = 1024;
inline constexpr int screen_bitmap_rows = 838;   // rows 768..837 are never shown
inline constexpr int visible_rows = 768;
inline constexpr uint32_t snapshot_file_size = 1024 * 768 + 1078;  // 787,510 bytes

extern uint8_t frame_buffer_shadow[screen_bitmap_width * screen_bitmap_rows];  // window copy
extern uint32_t screen_palette_argb[256];  // entry i: red bits 0-2, green 3-5, blue 6-7
extern std::mutex screen_mutex;            // around the 640 x 480 host drawing operations
extern int32_t screen_rect_assertions;
// Text screen of the 640 x 480 host mode: characters and attributes, 128 per row.
extern uint8_t host_text_chars[7040];
extern uint8_t host_text_attrs[7040];     // count of failed rectangle checks (tests read it)

// Builds the palette and the window bitmap (white over the visible screen).
void create_frame_buffers();
// Copies a changed rectangle to the main window. A rectangle outside the
// screen is reported (source line of the failed check) and then clipped.
void show_screen_rect(int16_t x, int16_t y, int16_t w, int16_t h);
// Whole picture to the window (paint).
void blit_to_window(int x, int y, int w, int h);
// Writes the visible screen as an 8-bit BMP with the palette; false on error.
bool write_screen_bmp(const char* path);
// PrintScreen: asks for a name (default the next free snapshots/SNAPnnnn.bmp)
// and writes the snapshot; a cancelled prompt writes nothing.
void save_screen_snapshot(int x, int y, int w, int h);
// Next free snapshot name in "snapshots".
std::string next_snapshot_name();

// Colour code of a pixel byte for the 640 x 480 operations: bit 0 above 191,
// bit 1 when bits 3-5 are set, bit 2 when bits 0-2 are set.
int16_t get_pixel_colour_640(int x, int y);
