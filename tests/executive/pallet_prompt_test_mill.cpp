// The pallet changer's prompt reaches the message line from the supervision
// scan: a positive code shows its prompt (15 characters), a negative code
// blanks the line (-1 also ends the prompt), 0 leaves the line alone.
#include <string>

#include "exec_core_fixture.h"
#include "executive/supervision.h"
#include "machine_fixture.h"
#include "pages/maintenance_page.h"
#include "pallet/pallet_changer.h"
#include "screen/status_bar.h"

struct pallet_prompt : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    parameter(PAR_PALLET_CHANGER_TYPE, 3);  // rotary changer
    // A healthy machine as the emulation reports it, so no monitor's alarm
    // takes the message line: regen input 14 and M-FIN on, drive channels'
    // bit 15 set, spindle overheat active high.
    input_on(14);
    input_on(10);
    for (int w = 0; w < 7; ++w) controller_status_words[w].store(int16_t(0x8000));
    parameter(278, 0x4000);
    operator_station_image[11] = 0xFF;
    for (int16_t job = 0; job < 30; ++job) maintenance_due[job] = -1;  // no job monitored
    machine_ready.store(1);
  }
  void TearDown() override {
    parameter(PAR_PALLET_CHANGER_TYPE, 0);
    pallet_prompt_code = 0;
  }
};

TEST_F(pallet_prompt, TheSupervisionScanShowsThePromptOnTheMessageLine) {
  const struct {
    int16_t code;
    const char* shown;
    int16_t code_after;
  } rows[] = {
      {PROMPT_NONE_SCHEDULED, "NONE SCHEDULED ", PROMPT_NONE_SCHEDULED},
      {PROMPT_LOCK_PALLET_STATION, "LOCK PAL. STATN", PROMPT_LOCK_PALLET_STATION},
      {int16_t(-PROMPT_NONE_SCHEDULED), "", int16_t(-PROMPT_NONE_SCHEDULED)},  // the blink's dark half
      {-1, "", 0},                                                              // cleared for good
      {0, "KEPT", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    alarm_count = 0;
    show_message("KEPT", 0);
    pallet_prompt_code = r.code;
    run_supervision_scan(1);
    EXPECT_EQ(std::string(message_line_text), r.shown);
    EXPECT_EQ(pallet_prompt_code, r.code_after);
  }
}
