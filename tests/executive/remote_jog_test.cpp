// The remote jog handle protocol: a test pendant sends status frames through
// the keypad port and acknowledges every frame the control sends it; the
// keys, inactive reasons, watchdog and wake frames that follow; the key ring
// and its place in the main loop.
#include <gtest/gtest.h>

#include <vector>

#include "../support/pass_harness.h"
#include "emulator/hw_hooks.h"
#include "exec_core_fixture.h"
#include "executive/devices/keypad_link.h"
#include "keypad_link_support.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/remote_jog.h"
#include "executive/spindle.h"

namespace {

using keypad_test::bytes;
using keypad_test::decode;
using keypad_test::framed_link;
using keypad_test::sent_bytes;

// Feeds pendant bytes in and looks at the keys, state and frames that come out. status() packs and
// escapes one frame, buttons() does the same with the handle at rest, and pass_with_ack() runs one
// service pass and answers what it sent. The pendant starts out disabled, so tests that need
// device 1 enabled call set_pendant_enable_status(0) first.
struct remote_jog : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    framed_link();
  }
  // The pendant's bytes through the keypad port; returns the keys decoded.
  static std::vector<int16_t> receive(const bytes& in) { return decode(in); }
  // A status frame as the pendant escapes it.
  static std::vector<int16_t> status(int8_t delta, uint8_t selector, uint8_t shuttle, uint16_t buttons,
                                     uint8_t flag = 0) {
    bytes in = {0xFD, 0x81, 0x72};
    for (uint8_t b : {uint8_t(delta), selector, uint8_t(flag | shuttle), uint8_t(buttons >> 8), uint8_t(buttons)}) {
      // 0xFC and 0xFD have a meaning of their own in the stream, so a data byte from 0xF0 up goes
      // out as 0xFC and then the byte without its top bit: a delta of -4 is 0xFC and becomes 0xFC
      // 0x7C.
      if (b >= 0xF0) {
        in.push_back(0xFC);
        b &= 0x7F;
      }
      in.push_back(b);
    }
    in.push_back(0xFD);
    return receive(in);
  }
  static std::vector<int16_t> buttons(uint16_t held) { return status(0, 1, 20, held); }
  // One service pass of device 1; the test pendant acknowledges a frame at
  // once. True when the pass sent a wake frame.
  static bool pass_with_ack() {
    service_remote_jog_handle();
    const bytes out = sent_bytes();
    if (out.empty()) return false;
    // Without this answer the device would stay in awaiting_ack until the hundred ticks of
    // UnansweredFrameWaitsAHundredTicks had gone by.
    receive({0xFD, 0x81, 0x01, 0xFD});
    return out == bytes{0xFD, 0x81, 0x81, 0x01, 0x00, 0x00, 0xFD};
  }
};

using keys = std::vector<int16_t>;

// One press spreads over three frames: KHOLD while the button is down, 240 on the first frame
// without it, KHOLD again on the next. The pendant is not enabled here, so feed hold gets through
// from a disabled one.
TEST_F(remote_jog, FeedHoldGivesHoldThenReleaseThenHoldOnceMore) {
  EXPECT_EQ(buttons(0), keys{});
  EXPECT_EQ(buttons(PENDANT_FEED_HOLD), keys{KHOLD});
  EXPECT_EQ(buttons(0), keys{240});
  EXPECT_EQ(buttons(0), keys{KHOLD});
  EXPECT_EQ(buttons(0), keys{});
}

TEST_F(remote_jog, FeedHoldInJogStopsTheCommandedSpindle) {
  operating_mode = MODE_JOG;
  commanded_spindle_direction = 2;
  buttons(PENDANT_FEED_HOLD);
  EXPECT_EQ(commanded_spindle_direction, 0);
}

struct button_case {
  const char* what;
  uint16_t before, held;
  keys out;
  uint16_t gathered;
};

TEST_F(remote_jog, ButtonsOfAnEnabledPendant) {
  const uint16_t s1 = PENDANT_SOFT_KEY_1, s2 = PENDANT_SOFT_KEY_2, s3 = PENDANT_SOFT_KEY_3;
  const button_case cases[] = {
      {"one new button", 0, s1, {}, s1},
      {"a second button to one held", s1, s1 | s2, {}, s1 | s2},
      {"two new at once", 0, s1 | s2, {}, 0},
      {"three held", s1 | s2, s1 | s2 | s3, {}, 0},
      {"release only", s1, 0, {}, 0},
      {"cycle start", 0, PENDANT_CYCLE_START, {KSTART}, 0},
  };
  for (const button_case& c : cases) {
    init_pendant_devices();
    keypad_link_devices[1] = 2;
    set_pendant_enable_status(0);
    buttons(c.before);
    // The first frame may have gathered a button itself, as the row with one new button shows, so
    // the word is emptied before the frame under test.
    pendant_devices[1].gathered_buttons = 0;
    EXPECT_EQ(buttons(c.held), c.out) << c.what;
    EXPECT_EQ(pendant_devices[1].gathered_buttons, c.gathered) << c.what;
    EXPECT_EQ(inactive_reason, 0) << c.what;
  }
}

TEST_F(remote_jog, CycleStartOnlyFromDeviceOne) {
  keypad_link_devices[2] = 2;
  link_channels[2].device = 2;
  pendant_devices[2].disabled = 0;
  buttons(0);
  EXPECT_EQ(buttons(PENDANT_CYCLE_START), keys{});
  EXPECT_EQ(pendant_devices[2].gathered_buttons, PENDANT_CYCLE_START);  // a page button there
}

TEST_F(remote_jog, DisabledPendantGivesNoButtonKeys) {
  buttons(0);
  EXPECT_EQ(buttons(PENDANT_CYCLE_START), keys{});
  EXPECT_EQ(pendant_devices[1].gathered_buttons, 0);
}

struct reason_case {
  const char* what;
  int8_t delta;
  uint8_t shuttle;
  uint16_t held;
  int32_t reason;
};

// An off-centre shuttle gives no reason by itself; together with handwheel counts it gives reason
// 3 and with a button reason 2.
TEST_F(remote_jog, ShuttleOffCentreStopsTheHandle) {
  const reason_case cases[] = {
      {"handwheel, shuttle centred", 3, 20, 0, 0},
      {"handwheel, shuttle off centre", 3, 25, 0, 3},
      {"handwheel backwards, shuttle off centre", -4, 15, 0, 3},
      {"button, shuttle off centre", 0, 25, PENDANT_SOFT_KEY_1, 2},
      {"shuttle off centre alone", 0, 25, 0, 0},
  };
  for (const reason_case& c : cases) {
    init_pendant_devices();
    keypad_link_devices[1] = 2;
    set_pendant_enable_status(0);
    inactive_reason = 0;
    status(0, 1, 20, 0);
    status(c.delta, 1, c.shuttle, c.held);
    EXPECT_EQ(inactive_reason, c.reason) << c.what;
    EXPECT_EQ(pendant_devices[1].shuttle_position, c.reason ? 20 : c.shuttle) << c.what;
  }
}

// The position is checked when the pendant goes from disabled to enabled; 0x80 leaves it disabled,
// so the 30 gives no reason yet.
TEST_F(remote_jog, EnablingWithTheShuttleOffCentreGivesReasonOne) {
  pendant_devices[1].shuttle_position = 30;
  set_pendant_enable_status(0x80);  // still disabled: nothing
  EXPECT_EQ(inactive_reason, 0);
  EXPECT_EQ(is_pendant_disabled(), 1);
  set_pendant_enable_status(0);
  EXPECT_EQ(inactive_reason, 1);
  EXPECT_EQ(pendant_devices[1].shuttle_position, 20);
  EXPECT_EQ(is_pendant_disabled(), 0);
}

TEST_F(remote_jog, SilentPendantTimesOutAfterFiftyTicks) {
  set_pendant_enable_status(0);
  tick_count.store(1000);
  status(0, 1, 20, 0);
  // The frame at tick 1000 allows silence up to and including 1050; the reason comes at 1051, and
  // the deadline is then cleared to 0.
  tick_count.store(1050);
  service_remote_jog_handle();
  EXPECT_EQ(inactive_reason, 0);
  tick_count.store(1051);
  service_remote_jog_handle();
  EXPECT_EQ(inactive_reason, 5);
  EXPECT_EQ(pendant_devices[1].watchdog_deadline, 0);
}

TEST_F(remote_jog, JogModeWithTheShuttleOffCentreGivesReasonSix) {
  set_pendant_enable_status(0);
  status(0, 1, 20, 0);
  pass_with_ack();  // MEM seen; the page's first command acknowledged
  status(0, 1, 30, 0);
  operating_mode = MODE_JOG;
  service_remote_jog_handle();
  EXPECT_EQ(inactive_reason, 6);
}

TEST_F(remote_jog, DisabledPendantGetsWakeFrames) {
  std::vector<int> wakes;
  // The loop leaves tick_count alone, so the wait is counted in passes: the first wake on pass
  // 1090, then one per 1000.
  for (int pass = 1; pass <= 3100; ++pass)
    if (pass_with_ack()) wakes.push_back(pass);
  EXPECT_EQ(wakes, (std::vector<int>{1090, 2090, 3090}));
}

TEST_F(remote_jog, UnansweredFrameWaitsAHundredTicks) {
  const uint8_t on = 1;
  send_pendant_command(1, PENDANT_WAKE, &on, 1);
  sent_bytes();
  for (int32_t t = 1; t <= 99; ++t) {
    tick_count.store(t);
    service_remote_jog_handle();
    // Counted per call, the 99 ticks would make 198 and the wait would end early; awaiting_ack
    // must still be 1 after the loop.
    service_remote_jog_handle();  // once per tick
  }
  EXPECT_EQ(link_devices[1].awaiting_ack, 1);
  tick_count.store(100);
  service_remote_jog_handle();
  EXPECT_EQ(link_devices[1].awaiting_ack, 0);
}

TEST_F(remote_jog, CommandFrames) {
  const int16_t values[4] = {1, 2, 3, 300};
  // The four values go out as a 0 followed by the low byte, so 300 is sent as 44 (300 - 256).
  send_pendant_values_command(1, values, 7, 8);
  EXPECT_EQ(sent_bytes(), (bytes{0xFD, 0x81, 0x95, 0, 1, 0, 2, 0, 3, 0, 44, 7, 8, 0, 0, 0xFD}));
  // The 0x80 is set in the characters and is not sent as a byte of its own.
  send_pendant_text(1, 148, 52, 3, 1, 1, 0, 0x80, "Run");
  EXPECT_EQ(sent_bytes(), (bytes{0xFD, 0x81, 0x93, 0, 148, 0, 52, 3, 1, 1, 0, 'R' | 0x80, 'u' | 0x80, 'n' | 0x80, 0,
                                 0, 0xFD}));
}

// 2000 passes go well past the 1090th, where device 1 gets its first wake frame.
TEST_F(remote_jog, SecondPendantIdleWithoutLinkType) {
  for (int i = 0; i < 2000; ++i) service_second_remote_jog_handle();
  EXPECT_TRUE(sent_bytes().empty());
}

// --- key ring ---

TEST_F(remote_jog, RingHoldsThreeKeys) {
  EXPECT_EQ(pop_pendant_key(), 0);
  EXPECT_EQ(push_pendant_key(KCOOL), 0);
  EXPECT_EQ(push_pendant_key(KSINGBK), 0);
  EXPECT_EQ(push_pendant_key(KOPTSTP), 0);
  EXPECT_EQ(push_pendant_key(KBLKDEL), 1);  // full: dropped
  EXPECT_EQ(pop_pendant_key(), KCOOL);
  EXPECT_EQ(pop_pendant_key(), KSINGBK);
  EXPECT_EQ(push_pendant_key('Y'), 0);  // wraps round
  EXPECT_EQ(pop_pendant_key(), KOPTSTP);
  EXPECT_EQ(pop_pendant_key(), 'Y');
  EXPECT_EQ(pop_pendant_key(), 0);
}

// 'C' is queued before the ring is filled and still comes last; a run takes one key.
TEST(RemoteJogKeys, MainLoopTakesRingKeysBeforeTheKeyQueue) {
  pass_harness h;
  h.keys({'C'});
  push_pendant_key('A');
  push_pendant_key('B');
  h.run(1, 1);
  EXPECT_EQ(last_key, 'A');
  h.run(1, 1);
  EXPECT_EQ(last_key, 'B');
  h.run(1, 1);
  EXPECT_EQ(last_key, 'C');
}

}  // namespace
