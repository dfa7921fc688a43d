// Maintenance jobs: starting and stopping with ORIGIN, moving the due point,
// selection, and the due check.
#include <gtest/gtest.h>

#include <string>

#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/periodic_service.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "pages/maintenance_page.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "pages_fixture.h"

namespace {

// Drives the maintenance page through its key handler and reads the result from maintenance_due,
// the page words and the message line. maintenance_due holds, per job, the power-on hour at which
// the job falls due, or -1 when it is not monitored; SetUp puts all 30 entries at -1 and the clock
// at 0. power_on_time counts 180000 ticks to the hour, and the interval of job n is setting 167 +
// n. The last test goes through the key filter and the drawing instead, and reads the screen.
struct maintenance : pages_fixture {
  void SetUp() override {
    pages_fixture::SetUp();
    reset_maintenance_page_words();
    for (int i = 0; i < 30; ++i) maintenance_due[i] = -1;
    message_line_text[0] = 0;
    power_on_time = 0;
    tool_change_count = 0;
  }
  static void key(int16_t k) {
    // The items are loaded before the key is handled, so that intervals a test has just set are
    // taken into account.
    load_maintenance_items(&maintenance_page);
    maintenance_page.pending_key = k;
    handle_maintenance_key(&maintenance_page);
    maintenance_page.pending_key = 0;
  }
};

TEST_F(maintenance, OriginStartsWithTheDefaultHours) {
  power_on_time = 2250000;  // 12.5 hours
  set_setting(167, 500);
  key(KZORIG);
  // The due point is the whole power-on hours plus the interval: 12.5 hours counts as 12, and 12 +
  // 500 = 512.
  EXPECT_EQ(maintenance_due[0], 512);
  EXPECT_EQ(maintenance_status, 1);
  key(KZORIG);
  EXPECT_EQ(maintenance_due[0], -1);
  EXPECT_EQ(maintenance_status, 2);
}

// Sound form: intervals above 32767 stay positive, so the due point lies ahead.
TEST_F(maintenance, LargeIntervalGivesADuePointAhead) {
  power_on_time = 2250000;
  set_setting(167, 40000);
  key(KZORIG);
  // Held in 16 signed bits, 40000 would become -25536 and the due point -25524, far behind the
  // clock.
  EXPECT_EQ(maintenance_due[0], 40012);
}

TEST_F(maintenance, DuePointMovesWithinItsBounds) {
  // With the clock at 0 the due point equals the hours remaining. Job 0 moves by 1 and job 13 by
  // 25, and the result stays within 1 to 10000. A step that would go below 1 is dropped, not
  // shortened: 26 goes to 1, but 20 stays 20 because 20 - 25 is negative.
  struct row {
    int16_t job;
    int32_t remaining;
    int16_t key;
    int32_t remaining_after;
  } rows[] = {{0, 1, KLEFT, 1},        {0, 2, KLEFT, 1},         {0, 10000, KRIGHT, 10000}, {0, 9999, KRIGHT, 10000},
              {13, 30, KLEFT, 5},      {13, 20, KLEFT, 20},      {13, 26, KLEFT, 1},       {13, 100, KRIGHT, 125}};
  for (auto r : rows) {
    reset_maintenance_page_words();
    set_setting(int16_t(167 + r.job), 100);
    maintenance_page.built = -1;
    maintenance_page.selected = r.job;
    maintenance_due[r.job] = r.remaining;
    key(r.key);
    EXPECT_EQ(maintenance_due[r.job], r.remaining_after) << r.job << " " << r.remaining;
    set_setting(int16_t(167 + r.job), 0);
    maintenance_due[r.job] = -1;
  }
}

TEST_F(maintenance, SelectionSkipsJobsWithoutInterval) {
  set_setting(167 + 2, 10);
  set_setting(167 + 5, 10);
  key(KHOME);
  EXPECT_EQ(maintenance_page.selected, 2);
  key(KDOWN);
  EXPECT_EQ(maintenance_page.selected, 5);
  key(KDOWN);
  // Job 5 is the last one with an interval, so a second DOWN leaves the selection there.
  EXPECT_EQ(maintenance_page.selected, 5);
  key(KUP);
  EXPECT_EQ(maintenance_page.selected, 2);
}

TEST_F(maintenance, DueShowsExactlyAtTheDueHour) {
  maintenance_due[0] = 3;
  // One tick short of three hours; the message must appear at the full hour and not before.
  power_on_time = 3 * 180000 - 1;
  check_maintenance_due();
  EXPECT_EQ(std::string(message_line_text), "");
  power_on_time = 3 * 180000;
  check_maintenance_due();
  EXPECT_EQ(std::string(message_line_text), "MAINTENANCE DUE");
}

}  // namespace

namespace {

// The page as the screen pass draws it: ORIGIN on job 0 lists 500 hours left
// and the started status; HELP opens the help, whose second item adds time.
TEST_F(maintenance, PageShowsTheTimeLeftAndTheStatus) {
  power_on_time = 2250000;  // 12.5 hours
  for (int16_t s = SETTING_FIRST_MAINTENANCE_INTERVAL; s <= SETTING_LAST_MAINTENANCE_INTERVAL; ++s) set_setting(s, 0);
  set_setting(SETTING_FIRST_MAINTENANCE_INTERVAL, 500);
  current_page = 58;
  screen_window_rec* rec = find_screen_window(58);
  set_viewport(rec->x, rec->y, desc_width(rec->desc), desc_height(rec->desc));
  // The first draw is a full one. The flags are then switched to the already drawn state, so the
  // later draws act as updates.
  rec->drawn = 0;
  rec->redraw = 255;
  draw_maintenance_page(rec);
  rec->drawn = 255;
  rec->redraw = 0;
  // The filter takes the key and the draw after it shows the effect, so the two calls go in this
  // order. The clock has not moved since, so 512 - 12 leaves the 500 hours looked for below.
  filter_maintenance_key(KZORIG);
  draw_maintenance_page(rec);
  std::string row = text_at(rec, 10, 56, 78);
  EXPECT_NE(row.find("Coolant Replacement"), std::string::npos) << row;
  EXPECT_NE(row.find("     500"), std::string::npos) << row;
  EXPECT_NE(row.find("ON-TIME"), std::string::npos) << row;
  // The status line is placed from the window's bottom edge; client_y0 is taken off because
  // text_at adds it again.
  const int status_y = rec->window.y1 - 42 - rec->window.client_y0;
  std::string status = text_at(rec, 132, status_y, 40);
  EXPECT_NE(status.find("MONITORING STARTED WITH DEFAULT HOURS"), std::string::npos) << status;

  filter_maintenance_key(KHELP);
  draw_maintenance_page(rec);
  ASSERT_EQ(get_popup_depth(), 1);
  // DOWN is used up inside the popup and returns 0, while WRITE returns the key that the chosen
  // item stands for.
  EXPECT_EQ(handle_popup_key(KDOWN), 0);
  EXPECT_EQ(handle_popup_key(KWRITE), KRIGHT) << "the second help item sends RIGHT";
  close_all_popups(0);
}

}  // namespace
