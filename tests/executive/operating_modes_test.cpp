/*
 * Drives changes of the operating mode and checks what each one leaves behind: the mode word, the
 * message line, the program source and view, the display and the disk DNC flag. A case presets the
 * globals that a request depends on, makes the call and reads the globals back, so the order of
 * calls inside a case matters where one request builds on the state left by the one before. The
 * last case goes through change_display instead, because leaving a display can also end disk DNC.
 */
#include <gtest/gtest.h>

#include "exec_core_fixture.h"
#include "interpreter/run_state.h"
#include "program/program_memory.h"
#include "screen/status_bar.h"
#include "transfer/file_requests.h"
#include "transfer/file_board.h"
#include "transfer/serial_transfer.h"
#include "executive/switch_bits.h"

using operating_modes = exec_core_test;

// While a DNC program arrives every reason but the forced one is refused with
// "WAIT OR RESET"; with nothing busy every reason that sets the mode word does.
TEST_F(operating_modes, RefusalMatrix) {
  install_english();
  // mode word after (mode, reason) from MEM when nothing is busy; -1: unchanged
  const struct {
    int16_t mode;
    int16_t reason;
    int32_t expected;
  } rows[] = {
      {MODE_MDI, MODE_REASON_KEY, MODE_MDI},       {MODE_MDI, MODE_REASON_MDI_CLEARED, MODE_MDI},
      {MODE_JOG, MODE_REASON_INTERNAL, MODE_JOG},  {MODE_JOG, MODE_REASON_KEY, MODE_JOG},
      {MODE_JOG, MODE_REASON_MDI_CLEARED, -1},     {MODE_JOG, MODE_REASON_WORD_ONLY, -1},
      {MODE_JOG, MODE_REASON_POWER_UP, -1},        {MODE_CONV_JOG, MODE_REASON_FORCED, MODE_CONV_JOG},
      {MODE_ZERO_RET, MODE_REASON_WORD_ONLY, MODE_ZERO_RET}, {MODE_EDIT, MODE_REASON_KEY, MODE_EDIT},
      {MODE_LIST_PROG, MODE_REASON_KEY, MODE_LIST_PROG},     {MODE_DNC, MODE_REASON_INTERNAL, MODE_DNC},
      {8, MODE_REASON_KEY, -1},                    {8, MODE_REASON_FORCED, -1},
  };
  for (const auto& r : rows) {
    for (int16_t busy = 0; busy <= 1; ++busy) {
      // Start every pass from MEM again: an accepted row leaves its own mode here, and the
      // unchanged rows are judged against MEM.
      operating_mode = MODE_MEM;
      dnc_state = busy;
      show_message("", 0);
      set_operating_mode(r.mode, r.reason);
      bool refused = busy && r.reason != MODE_REASON_FORCED;
      // A refusal and a row's -1 both mean that the word stays at MEM. Mode 8 with the forced
      // reason is not refused while busy, yet its -1 still expects MEM.
      int32_t expected = refused || r.expected < 0 ? MODE_MEM : r.expected;
      EXPECT_EQ(operating_mode, expected) << "mode " << r.mode << " reason " << r.reason << " busy " << busy;
      if (refused) {
        EXPECT_STREQ(message_line_text, "WAIT OR RESET") << r.mode << "/" << r.reason;
      }
    }
  }
  dnc_state = 0;
}

TEST_F(operating_modes, ModeQueriesAnswerOnlyTheirMode) {
  // The functions stand in the order of the mode numbers 0 to 7, so the index q is also the mode
  // that queries[q] has to recognise.
  int16_t (*const queries[8])() = {is_mode_mem, is_mode_mdi, is_mode_jog, is_mode_zero_ret,
                                   is_mode_edit, is_mode_list_prog, is_mode_dnc, is_mode_conv_jog};
  for (int32_t m = 0; m < 8; ++m) {
    operating_mode = m;
    // A match answers -1, not 1, so callers must test for non-zero.
    for (int32_t q = 0; q < 8; ++q) EXPECT_EQ(queries[q](), q == m ? -1 : 0);
  }
}

TEST_F(operating_modes, MdiParksARemoteProgramAndMemBringsItBack) {
  fnc_active = 1;
  set_operating_mode(MODE_MDI, MODE_REASON_KEY);
  EXPECT_EQ(remote_program_parked, 1);
  EXPECT_EQ(fnc_active, 0);
  EXPECT_EQ(program_source_word & 0xC0, 0);
  // Relies on the parked flag left by the MDI request above; the two requests cannot be swapped.
  set_operating_mode(MODE_MEM, MODE_REASON_KEY);
  EXPECT_EQ(remote_program_parked, 0);
  EXPECT_EQ(fnc_active, 1);
  EXPECT_NE(program_source_word & 0x40, 0);
  EXPECT_EQ(program_view_kind, 1);
  fnc_active = 0;
}

TEST_F(operating_modes, FreshMdiStartsFromAnEmptyBlock) {
  program_memory[2] = 'G';  // the old MDI block is not kept
  set_operating_mode(MODE_MDI, MODE_REASON_MDI_FRESH);
  const uint8_t empty[6] = {64, 4, 59, 4, 0, 0};
  EXPECT_EQ(std::memcmp(program_memory + program_offsets[0], empty, 6), 0);
  // The used end sits right behind the six bytes, so nothing of the former block still counts as
  // program.
  EXPECT_EQ(memory_used_end, program_offsets[0] + 6);
  EXPECT_EQ(program_view_kind, 2);
}

TEST_F(operating_modes, ZeroReturnAndEditChooseTheirDisplays) {
  set_operating_mode(MODE_ZERO_RET, MODE_REASON_KEY);
  EXPECT_EQ(current_display, DISPLAY_POSITION);
  set_operating_mode(MODE_EDIT, MODE_REASON_KEY);
  EXPECT_EQ(current_display, DISPLAY_EDIT);
  EXPECT_EQ(program_view_kind, 0);
}

TEST_F(operating_modes, DncKeyStartsDiskDncOnlyWithAFileName) {
  // Set beforehand so that the check below proves the key clears it when no file name was typed.
  disk_dnc_active = 1;
  set_operating_mode(MODE_DNC, MODE_REASON_KEY);
  EXPECT_EQ(operating_mode, MODE_DNC);
  EXPECT_EQ(disk_dnc_active, 0);
  // A disk file needs FLOPPY ENABLE; on an 8.3 board the open goes out at once.
  parameter(209, CS2_FLOPPY_ENABLE);
  file_board_version_major = 9;
  std::strcpy(input_line, "PART.NC");
  // The length is kept apart from the text, so both are set; PART.NC has 7 characters.
  input_line_length = 7;
  set_operating_mode(MODE_DNC, MODE_REASON_KEY);
  EXPECT_EQ(disk_dnc_active, 1);
  EXPECT_EQ(mailbox_command(), '1');
  EXPECT_EQ(input_line_length, 0);
}

TEST_F(operating_modes, LeavingGraphicsClearsTheQueueButSelectingItAgainDoesNot) {
  current_display = DISPLAY_GRAPHICS;
  // Serves as the marker here: it must survive selecting the same display and be gone after a real
  // change.
  disk_dnc_active = 1;
  change_display(DISPLAY_GRAPHICS);
  EXPECT_EQ(disk_dnc_active, 1);
  change_display(DISPLAY_POSITION);
  EXPECT_EQ(disk_dnc_active, 0);
  EXPECT_EQ(current_display, DISPLAY_POSITION);
}
