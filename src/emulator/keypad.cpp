// The keypad window: a picture of the control's keypad beside the main
// window. The picture is drawn at start from the key table of
// keypad_layout.h, every key a framed face in its group's colour with its
// legend in a small built-in 5 x 7 font, plus the E-STOP box. A left click
// posts the code of the key under the pointer; E-STOP toggles the emergency
// stop input. Pointer moves over the main window show their coordinates on
// the picture. Runs on the UI thread; the picture is handed to the platform
// layer, which copies changed rectangles into the window.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "config.h"
#include "emulator/keypad_layout.h"
#include "emulator/keys.h"
#include "executive/discrete_io.h"
#include "executive/key_codes.h"

uint8_t keypad_pixels[keypad_height][keypad_width];
uint32_t keypad_palette_argb[256];

namespace {

// Colours of the keypad palette.
enum keypad_colour : uint8_t {
  panel = 0,         // background of the keypad
  key_frame = 1,     // outline of every key
  legend_ink = 2,    // legend text
  face_display = 3,  // display and function keys
  face_edit = 4,     // cursor, page and editing keys
  face_mode = 5,     // operating-mode and jog-step keys
  face_jog = 6,      // axis jog keys
  face_override = 7, // feed, spindle and rapid overrides
  face_machine = 8,  // coolant, conveyor, spindle, tool keys
  face_start = 9,    // cycle start
  face_stop = 10,    // reset and feed hold
  estop_red = 11,    // E-STOP pressed: RGB 240, 0, 0
  estop_grey = 12,   // E-STOP released: RGB 200, 200, 200
  face_estop = 13,   // the E-STOP key under its box
  key_light = 14,    // upper and left edge of a key face
};

constexpr uint32_t palette_colours[] = {
    0xFF2B2F36, 0xFF0E1013, 0xFF000000, 0xFFD6D6D6, 0xFFF2F2F2, 0xFFA8C8EE, 0xFFF2DC80, 0xFF9ED9CF,
    0xFFCDBEEA, 0xFF74C47A, 0xFFF2A24A, 0xFFF00000, 0xFFC8C8C8, 0xFF8C1010, 0xFFFFFFFF,
};

// The E-STOP box (inclusive pixel ranges).
constexpr int estop_left = 191, estop_top = 206, estop_right = 263, estop_bottom = 221;

// The LATHE's foot-pedal boxes in the free panel beside AUX CLNT, above
// E-STOP (inclusive pixel ranges): the chuck's pedal, then the second one.
struct pedal_box_rec {
  int x0, x1, y0, y1;
  const char* legend;
};
constexpr pedal_box_rec pedal_boxes[foot_pedal_count] = {
    {205, 239, 166, 199, "CHUCK\nPEDAL"},
    {243, 275, 166, 199, "TS\nPEDAL"},
};

// The pointer position line: from (240, 155) in the free panel strip below
// the END and DOWN keys, up to the column of keys at x 431.
constexpr int pointer_text_x = 240, pointer_text_y = 155;
constexpr int pointer_text_cells = 31;

// --- 5 x 7 legend font: 7 rows of 5 pixels, '#' set ---
struct glyph_rec {
  char ch;
  const char* rows[7];
};

constexpr glyph_rec legend_font[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
};
constexpr int glyph_advance = 6;  // 5 pixels and a gap
// A blank between the words of a legend: with the gap before it two clear
// columns, so a two-word line such as "POWER UP" fits a key 44 pixels wide.
constexpr int legend_blank_advance = 1;
constexpr int line_advance = 9;   // 7 rows and a gap of 2

const glyph_rec* find_glyph(char ch) {
  for (const glyph_rec& g : legend_font)
    if (g.ch == ch) return &g;
  return nullptr;  // the blank and anything unknown leave the face clear
}

void fill(int x0, int y0, int x1, int y1, uint8_t colour) {
  for (int y = y0; y <= y1; ++y)
    if (y >= 0 && y < keypad_height)
      for (int x = x0; x <= x1; ++x)
        if (x >= 0 && x < keypad_width) keypad_pixels[y][x] = colour;
}

void draw_text_line(std::string_view text, int x, int y, uint8_t colour, int blank_advance = glyph_advance) {
  for (char ch : text) {
    if (const glyph_rec* g = find_glyph(ch))
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (g->rows[row][col] == '#') fill(x + col, y + row, x + col, y + row, colour);
    x += ch == ' ' ? blank_advance : glyph_advance;
  }
}

// Draws a legend of one or more lines ('\n' between them) centred in the
// inclusive rectangle.
void draw_legend(std::string_view legend, int x0, int y0, int x1, int y1, uint8_t colour) {
  int lines = 1;
  for (char ch : legend) lines += ch == '\n';
  int height = lines * line_advance - 2;
  int y = y0 + (y1 - y0 + 1 - height) / 2;
  while (!legend.empty()) {
    size_t end = legend.find('\n');
    std::string_view line = legend.substr(0, end);
    int width = legend_line_width(line);
    draw_text_line(line, x0 + (x1 - x0 + 1 - width) / 2, y, colour, legend_blank_advance);
    y += line_advance;
    legend = end == std::string_view::npos ? std::string_view{} : legend.substr(end + 1);
  }
}

uint8_t face_of(int16_t code) {
  if (code == KRESET || code == KHOLD) return face_stop;
  if (code == KSTART) return face_start;
  if (code == KESTOP) return face_estop;
  if ((code >= KPROG && code <= KHELP) || code == KSET || (code >= KFUN1 && code <= KFUN4)) return face_display;
  if ((code >= KLEFT && code <= KPDOWN) || (code >= KEDIT && code <= KUNDO) || code == KWRITE ||
      code == KCANCEL || code == ' ')
    return face_edit;
  if ((code >= KMEM && code <= KJOGT) || (code >= KZEROR && code <= KERASE)) return face_mode;
  if ((code >= KJOGXP && code <= KJOGAM) || code == KJOGL || code == KJOGBP || code == KJOGBM) return face_jog;
  if ((code >= KFEEDP && code <= KSPINH) || code == KRAP100 || code == KFEEDJ || code == KSPINJ)
    return face_override;
  return face_machine;
}

}  // namespace

int legend_line_width(std::string_view line) {
  int width = -1;
  for (char ch : line) width += ch == ' ' ? legend_blank_advance : glyph_advance;
  return width < 0 ? 0 : width;
}

// Legend of a keypad key: its key name, shortened to fit, on one or two lines.
// Keys the control's texts name are labelled with that name.
const char* keypad_legend(int16_t code) {
  switch (code) {
    case KRESET: return "RESET";
    case KSERVON: return "POWER UP\nRESTART";
    case KPOFF: return "POWER\nOFF";
    case KPROG: return "PROG";
    case KPOSIT: return "POSIT";
    case KOFSET: return "OFFSET";
    case KCCMD: return "CURNT\nCMDS";
    case KEDIT: return "EDIT";
    case KINSERT: return "INSERT";
    case KALTER: return "ALTER";
    case KDELETE: return "DELETE";
    case KUNDO: return "UNDO";
    case KMEM: return "MEM";
    case KSINGBK: return "SINGLE\nBLOCK";
    case KDRYRUN: return "DRY\nRUN";
    case KOPTSTP: return "OPTION\nSTOP";
    case KBLKDEL: return "BLOCK\nDELETE";
    case KFUN1: return "F1";
    case KFUN2: return "F2";
    case KFUN3: return "F3";
    case KFUN4: return "F4";
    case KALARM: return "ALARM\nMSGS";
    case KPARAM: return "PARAM\nDGNOS";
    case KSET: return "SETNG\nGRAPH";
    case KHELP: return "HELP\nCALC";
    case KMDI: return "MDI";
    case KCOOL: return "COOLNT";
    case KSPINO: return "ORIENT\nSPINDL";
    case KTOOLF: return "ATC\nFWD";
    case KTOOLR: return "ATC\nREV";
    case KTLM: return "TOOL\nMEAS";
    case KXTL: return "NEXT\nTOOL";
    case KTLR: return "TOOL\nRELEASE";
    case KZSET: return "ZERO\nSET";
    case KHOME: return "HOME";
    case KUP: return "UP";
    case KPUP: return "PAGE\nUP";
    case KCANCEL: return "CANCEL";
    case KJOG: return "HAND\nJOG";
    case KJOG1: return ".0001";
    case KJOG10: return ".001";
    case KJOGH: return ".01";
    case KJOGT: return ".1";
    case KLEFT: return "LEFT";
    case KRIGHT: return "RIGHT";
    case ' ': return "SPACE";
    case KCNVFWD: return "CHIP\nFWD";
    case KCNVSTP: return "CHIP\nSTOP";
    case KCNVREV: return "CHIP\nREV";
    case KJOGAP: return "+A";
    case KJOGAM: return "-A";
    case KJOGXP: return "+X";
    case KJOGXM: return "-X";
    case KJOGYP: return "+Y";
    case KJOGYM: return "-Y";
    case KJOGZP: return "+Z";
    case KJOGZM: return "-Z";
    case KJOGL: return "JOG\nLOCK";
    case KCLNTUP: return "CLNT\nUP";
    case KCLNTDN: return "CLNT\nDOWN";
    case KCLNTAU: return "AUX\nCLNT";
    case KZEROR: return "ZERO\nRET";
    case KZAUTO: return "AUTO\nALL";
    case KZORIG: return "ORIGIN";
    case KZERO1: return "ZERO\nSINGLE";
    case KHOMEG28: return "HOME\nG28";
    case KEND: return "END";
    case KDOWN: return "DOWN";
    case KPDOWN: return "PAGE\nDOWN";
    case KWRITE: return "WRITE";
    case KPROGF: return "LIST\nPROG";
    case KLOAD: return "LOAD";
    case KSEND: return "SEND";
    case KRECV: return "RECV";
    case KERASE: return "ERASE\nPROG";
    case KFEEDM: return "FEED\n-10";
    case KFEEDH: return "FEED\n100%";
    case KFEEDP: return "FEED\n+10";
    case KFEEDJ: return "FEED\nHANDLE";
    case KSCW: return "CW";
    case KSCCW: return "CCW";
    case KSSTP: return "STOP";
    case KSTART: return "CYCLE\nSTART";
    case KHOLD: return "FEED\nHOLD";
    case KESTOP: return "";  // the E-STOP box carries it
    case KSPINM: return "SPIN\n-10";
    case KSPINH: return "SPIN\n100%";
    case KSPINP: return "SPIN\n+10";
    case KSPINJ: return "SPIN\nHANDLE";
    case KRAP5: return "RAPID\n5%";
    case KRAP25: return "RAPID\n25%";
    case KRAPH: return "RAPID\n50%";
    case KRAP100: return "RAPID\n100%";
    default: return "";
  }
}

int16_t keypad_code(const keypad_key_rec& k) { return is_mill ? k.mill_code : k.lathe_code; }

int16_t hit_test_keypad(int x, int y) {
  for (const keypad_key_rec& k : keypad_keys)
    if (x >= k.x0 && x <= k.x1 && y >= k.y0 && y <= k.y1) return keypad_code(k);
  return 0;
}

void draw_keypad_picture() {
  for (size_t i = 0; i < std::size(palette_colours); ++i) keypad_palette_argb[i] = palette_colours[i];
  std::memset(keypad_pixels, panel, sizeof keypad_pixels);
  for (const keypad_key_rec& k : keypad_keys) {
    int16_t code = keypad_code(k);
    fill(k.x0, k.y0, k.x1, k.y1, key_frame);
    fill(k.x0 + 1, k.y0 + 1, k.x1 - 1, k.y1 - 1, key_light);
    fill(k.x0 + 2, k.y0 + 2, k.x1 - 1, k.y1 - 1, face_of(code));
    draw_legend(keypad_legend(code), k.x0 + 1, k.y0 + 1, k.x1, k.y1, legend_ink);
  }
  if (is_lathe)
    for (const pedal_box_rec& b : pedal_boxes) {
      fill(b.x0, b.y0, b.x1, b.y1, key_frame);
      fill(b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1, key_light);
      fill(b.x0 + 2, b.y0 + 2, b.x1 - 1, b.y1 - 1, face_machine);
      draw_legend(b.legend, b.x0 + 1, b.y0 + 1, b.x1, b.y1, legend_ink);
    }
  bool pressed = (input_word.load() & input_bit_emergency_stop) != 0;
  draw_estop_box(pressed);
}

int16_t hit_test_pedal_box(int x, int y) {
  if (!is_lathe) return -1;
  for (int16_t p = 0; p < foot_pedal_count; ++p) {
    const pedal_box_rec& b = pedal_boxes[p];
    if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) return p;
  }
  return -1;
}

void draw_estop_box(bool pressed) {
  fill(estop_left, estop_top, estop_right, estop_bottom, pressed ? estop_red : estop_grey);
  draw_legend("E-STOP", estop_left, estop_top, estop_right, estop_bottom, legend_ink);
  platform::present_rect(platform::window_id::keypad, estop_left, estop_top, estop_right - estop_left + 1,
                         estop_bottom - estop_top + 1);
}

void create_keypad_window(int main_x, int main_y) {
  draw_keypad_picture();
  if (!platform::create_window(platform::window_id::keypad, "ZelkWin Keyboard", main_x + keypad_offset_x,
                               main_y + keypad_offset_y, keypad_width, keypad_height)) {
    platform::message_box("ERROR! SOMETHING WENT WRONG!", "ZelkWin", platform::box_icon::error);
    return;
  }
  platform::set_window_pixels(platform::window_id::keypad, &keypad_pixels[0][0], keypad_width, keypad_width,
                              keypad_height, keypad_palette_argb);
  platform::present_rect(platform::window_id::keypad, 0, 0, keypad_width, keypad_height);
  platform::show_window(platform::window_id::keypad);
}

void keypad_mouse_down(int x, int y) {
  // A click on a pedal box taps the pedal: pressed for the least press time.
  if (const int16_t pedal = hit_test_pedal_box(x, y); pedal >= 0) {
    press_foot_pedal(pedal, true);
    press_foot_pedal(pedal, false);
    return;
  }
  int16_t code = hit_test_keypad(x, y);
  if (code == 0) return;
  if (code == KESTOP) toggle_emergency_stop();
  post_key(code, 0);
}

void show_pointer_position(int x, int y) {
  char text[pointer_text_cells + 1];
  std::snprintf(text, sizeof text, "(%4d, %4d)     ", x, y);
  // The whole line is cleared, so no digit of a longer earlier text is left.
  const int right = pointer_text_x + pointer_text_cells * glyph_advance - 1;
  fill(pointer_text_x, pointer_text_y, right, pointer_text_y + 6, panel);
  draw_text_line(text, pointer_text_x, pointer_text_y, key_light);
  platform::present_rect(platform::window_id::keypad, pointer_text_x, pointer_text_y, right - pointer_text_x + 1, 7);
}
