// PC keys through the window key messages and the translation tables: every
// row of the plain, Ctrl, Shift and Alt tables in both configurations, and
// the edge cases of the translation.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../support/temp_dir.h"
#include "config.h"
#include "emulator/keys.h"
#include "executive/key_codes.h"
#include "executive/discrete_io.h"
#include "executive/fault_alarm.h"
#include "executive/machine_state.h"

using platform::key_message;

namespace {

struct KeyTranslation : ::testing::Test {
  void SetUp() override {
    clear_key_queue();
    release_key_modifiers();
    reset_abort_word.store(0);
    machine_ready.store(1);
    estop_pressed_word.store(0);
    pending_fault_alarm.store(0);
    input_word.store(0);
  }
  // Presses and releases the key of a composite code with its modifiers, as
  // the window system reports them (Alt-held keys as system keys).
  void press(int32_t composite) {
    int vk = composite % 1000;
    int mods = composite / 1000;
    if (mods & 2) handle_window_key(key_message::key_down, vk_shift);
    if (mods & 1) handle_window_key(key_message::key_down, vk_control);
    if (mods & 4) {
      handle_window_key(key_message::sys_key_down, vk_alt);
      handle_window_key(key_message::sys_key_down, vk);
      handle_window_key(key_message::sys_key_up, vk);
      handle_window_key(key_message::sys_key_up, vk_alt);
    } else {
      handle_window_key(key_message::key_down, vk);
      handle_window_key(key_message::key_up, vk);
    }
    if (mods & 1) handle_window_key(key_message::key_up, vk_control);
    if (mods & 2) handle_window_key(key_message::key_up, vk_shift);
  }
  std::vector<int16_t> drain() {
    std::vector<int16_t> keys;
    while (int16_t k = pop_key()) keys.push_back(k);
    return keys;
  }
};

struct row {
  int32_t composite;
  int16_t mill;   // code posted in MILL
  int16_t lathe;  // code posted in LATHE (the composite itself when unmapped)
};

// Every row of the control's translation tables.
const row table_rows[] = {
    // plain keys
    {8, 192, 192}, {9, 194, 194}, {13, 191, 191}, {27, 151, 151}, {33, 134, 134}, {34, 135, 135},
    {35, 133, 133}, {36, 132, 132}, {37, 128, 128}, {38, 130, 130}, {39, 129, 129}, {40, 131, 131},
    {45, 153, 153}, {46, 155, 155}, {106, 42, 42}, {107, 43, 43}, {109, 45, 45}, {110, 46, 46},
    {111, 47, 47}, {112, 201, 201}, {113, 202, 202}, {114, 203, 203}, {115, 204, 204},
    {116, 144, 144}, {117, 145, 145}, {118, 146, 146}, {119, 147, 147}, {120, 148, 148},
    {121, 149, 149}, {122, 200, 200}, {186, 59, 59}, {187, 61, 61}, {188, 44, 44}, {189, 45, 45},
    {190, 46, 46}, {191, 47, 47}, {219, 91, 91}, {220, 150, 150}, {221, 93, 93},
    // numeric pad digits
    {96, 48, 48}, {97, 49, 49}, {98, 50, 50}, {99, 51, 51}, {100, 52, 52}, {101, 53, 53},
    {102, 54, 54}, {103, 55, 55}, {104, 56, 56}, {105, 57, 57},
    // Ctrl keys
    {1044, 231, 1044}, {1049, 214, 214}, {1050, 215, 215}, {1051, 216, 216}, {1052, 217, 217},
    {1053, 218, 218}, {1054, 219, 219}, {1055, 213, 213}, {1065, 221, 1065}, {1066, 228, 1066},
    {1068, 224, 1068}, {1069, 196, 196}, {1070, 225, 1070}, {1072, 189, 189}, {1073, 182, 182},
    {1074, 190, 190}, {1075, 188, 188}, {1076, 227, 227}, {1077, 230, 1077}, {1078, 229, 1078},
    {1079, 226, 226}, {1081, 195, 195}, {1082, 193, 193}, {1083, 222, 1083}, {1085, 184, 184},
    {1089, 183, 183}, {1112, 162, 162}, {1113, 163, 163}, {1114, 164, 164}, {1115, 165, 165},
    {1116, 166, 166}, {1117, 167, 167}, {1118, 168, 168}, {1119, 169, 169}, {1120, 170, 170},
    {1121, 171, 171},
    // Shift keys
    {2048, 41, 41}, {2049, 33, 33}, {2050, 64, 64}, {2051, 35, 35}, {2052, 36, 36}, {2053, 37, 37},
    {2055, 38, 38}, {2056, 42, 42}, {2057, 40, 40}, {2112, 152, 152}, {2113, 153, 153},
    {2114, 154, 154}, {2115, 155, 155}, {2116, 156, 156}, {2117, 157, 157}, {2118, 158, 158},
    {2119, 159, 159}, {2120, 160, 160}, {2121, 161, 161}, {2186, 58, 58}, {2187, 43, 43},
    {2191, 63, 63},
    // Alt keys
    {4049, 197, 197}, {4050, 198, 198}, {4051, 199, 199}, {4052, 205, 205}, {4053, 206, 206},
    {4054, 177, 177}, {4065, 136, 140}, {4067, 143, 143}, {4068, 137, 141}, {4069, 139, 139},
    {4072, 185, 185}, {4073, 209, 209}, {4074, 186, 186}, {4075, 187, 187}, {4076, 220, 220},
    {4081, 142, 142}, {4082, 211, 211}, {4083, 210, 210}, {4085, 208, 208}, {4086, 212, 212},
    {4087, 140, 137}, {4088, 141, 136}, {4089, 207, 207}, {4090, 138, 138}, {4112, 172, 172},
    {4113, 173, 173}, {4114, 174, 174}, {4115, 175, 175}, {4116, 176, 176}, {4117, 177, 177},
    {4118, 178, 178}, {4119, 179, 179}, {4120, 180, 180}, {4121, 181, 181},
};

TEST_F(KeyTranslation, EveryTableRowThroughTheWindowMessages) {
  for (const row& r : table_rows) {
    int16_t expected = is_mill ? r.mill : r.lathe;
    EXPECT_EQ(translate_host_key(r.composite), expected) << r.composite;
    press(r.composite);
    EXPECT_EQ(drain(), std::vector<int16_t>{expected}) << r.composite;
    EXPECT_EQ(last_host_key.load(), r.composite);
  }
}

TEST_F(KeyTranslation, ShiftLettersAreLowerCaseAndPlainLettersUpperCase) {
  for (int vk = 'A'; vk <= 'Z'; ++vk) {
    press(vk);
    press(2000 + vk);
    EXPECT_EQ(drain(), (std::vector<int16_t>{int16_t(vk), int16_t(vk + 32)})) << vk;
  }
}

TEST_F(KeyTranslation, UnmappedCodesPassUnchanged) {
  const int32_t unchanged[] = {
      'A', '0', 32,       // letters, digits and the blank as themselves
      1090,               // Ctrl+Z
      2054,               // Shift+6 is in no table
      3065, 5065, 6065,   // two modifiers: Ctrl+Shift, Ctrl+Alt, Shift+Alt
      4066,               // Alt+B
      1096,               // Ctrl + numeric pad 0
  };
  for (int32_t c : unchanged) {
    EXPECT_EQ(translate_host_key(c), c) << c;
    press(c);
    EXPECT_EQ(drain(), std::vector<int16_t>{int16_t(c)}) << c;
  }
}

// Ctrl+E is the keypad's E-STOP box: the first press latches the button
// (input 8 on, the machine not ready, alarm 107 waiting), the second lets it
// out, so the machine can come back as after two clicks on the box.
TEST_F(KeyTranslation, CtrlELatchesTheEmergencyStopAsTheBoxDoes) {
  input_word.fetch_and(~input_bit_emergency_stop);
  press(1069);
  EXPECT_EQ(drain(), std::vector<int16_t>{196});
  EXPECT_EQ(machine_ready.load(), 0);
  EXPECT_EQ(estop_pressed_word.load(), -1);
  EXPECT_EQ(pending_fault_alarm.load(), 107);
  EXPECT_NE(input_word.load() & input_bit_emergency_stop, 0u);
  press(1069);
  EXPECT_EQ(drain(), std::vector<int16_t>{196});
  EXPECT_EQ(estop_pressed_word.load(), 0);
  EXPECT_EQ(input_word.load() & input_bit_emergency_stop, 0u);
}

TEST_F(KeyTranslation, EscapeQueuesResetAndRaisesTheAbortWord) {
  press(27);
  EXPECT_EQ(drain(), std::vector<int16_t>{151});
  EXPECT_EQ(reset_abort_word.load(), -1);
}

TEST_F(KeyTranslation, PrintScreenPostsNothingAndSnapshotsOnKeyUp) {
  temp_dir dir(true);
  handle_window_key(key_message::key_down, vk_print_screen);
  EXPECT_TRUE(drain().empty());
  EXPECT_FALSE(std::filesystem::exists("snapshots/SNAP0000.bmp"));
  handle_window_key(key_message::key_up, vk_print_screen);
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(std::filesystem::file_size("snapshots/SNAP0000.bmp"), 787510u);
}

// Alt counts for one key: a second key pressed while Alt is still held is
// the plain key. The auto-repeat of the held Alt key itself stays that key
// (Alt+D held jogs X- and never types DDDD), until the key is let go.
TEST_F(KeyTranslation, AltCountsForOneKeyAndItsRepeats) {
  const int16_t alt_d = is_mill ? KJOGXM : KJOGZM;  // the jog key of Alt+D in each configuration
  handle_window_key(key_message::sys_key_down, vk_alt);
  handle_window_key(key_message::sys_key_down, 'D');
  handle_window_key(key_message::sys_key_down, 'D');
  handle_window_key(key_message::sys_key_down, 'D');
  handle_window_key(key_message::sys_key_up, 'D');
  handle_window_key(key_message::sys_key_down, 'D');
  EXPECT_EQ(drain(), (std::vector<int16_t>{alt_d, alt_d, alt_d, 'D'}));
  handle_window_key(key_message::sys_key_up, 'D');
  handle_window_key(key_message::sys_key_up, vk_alt);
  handle_window_key(key_message::sys_key_down, vk_alt);
  handle_window_key(key_message::sys_key_down, 'Z');
  handle_window_key(key_message::sys_key_down, 'X');
  EXPECT_EQ(drain(), (std::vector<int16_t>{KJOGYP, 'X'}));
  // Alt let go while D is held: its repeats are the plain key.
  handle_window_key(key_message::sys_key_up, 'X');
  handle_window_key(key_message::sys_key_up, 'Z');
  handle_window_key(key_message::sys_key_up, vk_alt);
  handle_window_key(key_message::sys_key_down, vk_alt);
  handle_window_key(key_message::sys_key_down, 'D');
  handle_window_key(key_message::sys_key_up, vk_alt);
  handle_window_key(key_message::key_down, 'D');
  EXPECT_EQ(drain(), (std::vector<int16_t>{alt_d, 'D'}));
}

TEST_F(KeyTranslation, ModifierKeysPostNothingWhateverTheMessage) {
  handle_window_key(key_message::sys_key_down, vk_alt);
  handle_window_key(key_message::sys_key_down, vk_shift);  // Shift pressed while Alt is held
  handle_window_key(key_message::sys_key_down, 'A');
  EXPECT_EQ(drain(), std::vector<int16_t>{6065});
}

TEST_F(KeyTranslation, FocusLossReleasesHeldModifiers) {
  handle_window_key(key_message::key_down, vk_control);
  handle_window_key(key_message::key_down, vk_shift);
  release_key_modifiers();  // Ctrl and Shift were let go in another window
  handle_window_key(key_message::key_down, 'A');
  EXPECT_EQ(drain(), std::vector<int16_t>{'A'});
}

TEST_F(KeyTranslation, AutoRepeatPostsAgain) {
  handle_window_key(key_message::key_down, 40);
  handle_window_key(key_message::key_down, 40);
  handle_window_key(key_message::key_up, 40);
  EXPECT_EQ(drain(), (std::vector<int16_t>{131, 131}));
}

TEST_F(KeyTranslation, MouseButtonsAndWheel) {
  handle_mouse_down(platform::window_id::main, platform::mouse_button::left, 10, 10);
  handle_mouse_down(platform::window_id::main, platform::mouse_button::right, 10, 10);
  handle_mouse_down(platform::window_id::main, platform::mouse_button::middle, 10, 10);
  EXPECT_EQ(drain(), (std::vector<int16_t>{191, 192}));
  jog_handle_count.store(0);
  const int deltas[] = {120, 360, -120, 0, 1};
  const int32_t counts[] = {1, 2, 1, 0, 1};
  for (size_t i = 0; i < std::size(deltas); ++i) {
    handle_mouse_wheel(deltas[i]);
    EXPECT_EQ(jog_handle_count.load(), counts[i]) << deltas[i];
    EXPECT_EQ(last_wheel_delta.load(), deltas[i]);
  }
}

TEST_F(KeyTranslation, WaitKeyNeverReturnsZero) {
  post_key(0, 0);  // a serial keypad may send a 0 byte
  post_key(65, 0);
  EXPECT_EQ(wait_key(), 65);
  EXPECT_EQ(pop_key(), 0);
}

}  // namespace
