// The cage changer's shuttle transfers: the staging shuttle takes the tool
// of the pocket in front into the staging position (direction 1) or puts the
// staged tool back into its own pocket (-1). The pocket is lowered first and
// raised again after; the shuttle switch must hold its new state for P616
// consecutive calls before the move counts, so a flicker is ignored. Three
// callers: the positioning with staging (the pocket-shuttle transfer), the
// background's own request (the shuttle transfer, which first brings the
// staged tool's pocket in front) and the recovery. CNC thread.
#include "toolchanger/cage_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/switch_bits.h"
#include "offsets/pocket_table.h"
#include "program/edit_cursor.h"

namespace {

bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool out(int16_t n) { return read_output(n) != 0; }
bool pocket_up() { return !in(INPUT_TOOL_CHANGER_OUT) && !out(OUTPUT_TOOL_CHANGER_DOOR) && in(INPUT_TOOL_CHANGER_IN); }
bool fully_down() { return !in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR) && in(INPUT_TOOL_CHANGER_OUT); }
bool left_down() { return in(INPUT_TOOL_CHANGER_OUT) || (!in(INPUT_TOOL_CHANGER_IN) && out(OUTPUT_TOOL_CHANGER_DOOR)); }
bool shuttle_away() { return in(INPUT_SHUTTLE_AWAY); }
int16_t pocket_tool(int16_t p) { return p >= 1 && p < pocket_table_size ? pocket_tool_table[p] : int16_t(0); }
int32_t p306() { return par<PAR_POCKET_UP_DN_DELAY>(); }
int32_t p615() { return par<PAR_STG_SHTL_MAX_TIME>(); }
int32_t p616() { return par<PAR_STG_SHTL_DEBOUNCE>(); }
int32_t settle_calls() {
  const int32_t t = held_word(int64_t(par<PAR_POCKET_UP_SETTLE>()) * 20);
  return t < 1 ? 500 : t;
}

int16_t fail(int16_t pointer, int16_t alarm) {
  tc_alarm_pointer = pointer;
  tc_alarm_code = int16_t(-alarm);
  return int16_t(-alarm);
}

// The tool a return (-1) puts back: the shuttle's, else the staged one.
int16_t returned_tool() { return shuttle_tool != 0 ? shuttle_tool : staging_tool; }

// One transfer's words.
struct transfer_rec {
  int16_t step;
  int16_t dir;
  int32_t timer;
  int32_t count;     // calls of a pocket move, or the debounce count
};

transfer_rec pocket_tr;    // the pocket-shuttle transfer
transfer_rec shuttle_tr;   // the stand-alone shuttle transfer
transfer_rec recovery_tr;  // the recovery transfer

// The common end: the shuttle stops, a pocket left down is raised.
int16_t transfer_end(transfer_rec& t, int16_t r) {
  set_shuttle_motor(0);
  if (left_down()) {
    set_pocket_solenoid(1);
    start_shuttle_delay();
  }
  t.step = 0;
  t.dir = 0;
  return r;
}

// The ends of the pocket-shuttle and the recovery transfer: the transfer's
// active word cleared, then the common end.
int16_t pocket_end(int16_t r) {
  pocket_shuttle_active = 0;
  return transfer_end(pocket_tr, r);
}
int16_t recovery_end(int16_t r) {
  recovery_transfer_active = 0;
  return transfer_end(recovery_tr, r);
}

// A transfer's request taken: its direction, and step 1 next.
void take_request(transfer_rec& t, int16_t dir) {
  t.dir = dir;
  t.step = 1;
}

// The shuttle has left (phase 1) or come home (phase 2) for more than P616
// consecutive calls; a flicker restarts the count.
bool debounced(transfer_rec& t, bool away_wanted) {
  if (shuttle_away() == away_wanted) {
    ++t.count;
  } else {
    t.count = 0;
  }
  return t.count > p616();
}

void shuttle_left(int16_t dir) {
  if (dir == 1) {
    shuttle_tool = pocket_tool(tc_current_pocket);
  } else {
    shuttle_tool = staging_tool;
    staging_tool = 0;
  }
  screen_restart_flag = -1;
}

void shuttle_home(int16_t dir) {
  set_shuttle_motor(0);
  if (dir == 1) staging_tool = shuttle_tool;
  shuttle_tool = 0;
  screen_restart_flag = -1;
}

// The wait for the lowered pocket of every transfer: fully down, on to
// settle_step with the settle time; after the P306 time, the pocket's fault
// (20 when its switches name none). 0 while waiting or moving on.
int16_t wait_pocket_down(transfer_rec& t, int16_t settle_step) {
  if (fully_down()) {
    t.timer = settle_calls();
    t.step = settle_step;
  } else if (--t.timer <= 0) {
    const int16_t r = check_pocket_down();
    return r != 0 ? r : fail(20, ALARM_ATC_SWITCH_FAULT);
  }
  return 0;
}

// The wait for the raised pocket of every transfer: up, on to next_step;
// after P306 calls, the pocket's fault (3 when its switches name none).
// 0 while waiting or moving on.
int16_t wait_pocket_up(transfer_rec& t, int16_t next_step) {
  if (pocket_up()) {
    t.step = next_step;
    return 0;
  }
  if (++t.count > p306()) {
    const int16_t r = check_pocket_up();
    return r != 0 ? r : fail(3, ALARM_ATC_SWITCH_FAULT);
  }
  return 0;
}

// Steps 21-23 of every transfer: raise the pocket and let it settle, then
// the transfer ends through its end (with 1, or with the pocket's fault).
int16_t raise_and_settle(transfer_rec& t, int16_t first, int16_t (*end)(int16_t)) {
  int16_t r;
  if (t.step == first) {
    set_pocket_solenoid(1);
    t.count = 0;
    t.step = int16_t(first + 1);
    r = 0;
  } else if (t.step == first + 1) {
    r = wait_pocket_up(t, int16_t(first + 2));
    if (r == 0 && t.step == first + 2) t.timer = settle_calls();
  } else {
    r = --t.timer < 1 ? int16_t(1) : int16_t(0);
  }
  return r != 0 ? end(r) : int16_t(0);
}

// The lowered pocket's shuttle drive: the motor on in the transfer's
// direction, the P615 time and the debounce count started, on to next_step.
void drive_shuttle(transfer_rec& t, int16_t next_step) {
  t.count = 0;
  set_shuttle_motor(t.dir);
  t.timer = p615();
  t.step = next_step;
}

// The shuttle driven out: once it has left (debounced), the records follow
// it and the drive home is timed; on to next_step.
void when_shuttle_left(transfer_rec& t, int16_t next_step) {
  if (debounced(t, true)) {
    shuttle_left(t.dir);
    t.timer = p615();
    t.count = 0;
    t.step = next_step;
  }
}

// The shuttle driving home: once it is (debounced), it stops, the records
// follow it and the pocket is raised (step 21).
void when_shuttle_home(transfer_rec& t) {
  if (debounced(t, false)) {
    shuttle_home(t.dir);
    t.step = 21;
  }
}

}  // namespace

// --- the pocket-shuttle transfer ---

int16_t run_pocket_shuttle_transfer(int16_t start, int16_t dir) {
  transfer_rec& t = pocket_tr;
  if (start == 1) {
    set_shuttle_motor(0);
    if (shuttle_tool != 0 && staging_tool != 0) return pocket_end(fail(4, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR));
    if (tc_current_pocket == 0) return pocket_end(fail(29, ALARM_POCKET_TOOL_TABLE_ERROR));
    if (dir == -1) {
      if (returned_tool() != pocket_tool(tc_current_pocket)) return pocket_end(fail(30, ALARM_POCKET_TOOL_TABLE_ERROR));
    } else if (dir == 1) {
      if (staging_tool != 0 || shuttle_tool != 0) return pocket_end(fail(5, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR));
    } else {
      return pocket_end(fail(6, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR));
    }
    take_request(t, dir);
  }
  int16_t r;
  switch (t.step) {
    case 0:
      return 0;
    case 1:
      pocket_shuttle_active = 1;
      if (!pocket_up()) {
        set_pocket_solenoid(1);
        t.count = 0;
        t.step = 101;
      } else {
        t.step = 102;
      }
      return 0;
    case 101:
      if ((r = wait_pocket_up(t, 102)) != 0) return pocket_end(r);
      return 0;
    case 102:
      if (check_pocket_down() == 0) {
        t.step = 11;
        return 0;
      }
      r = check_changer_idle();
      if (r == -ALARM_TOOL_ARM_FAULT && !out(OUTPUT_MOVE_TC_IN)) {
        t.timer = 30000;
        t.step = 2;
        return 0;
      }
      if (r != 0) return pocket_end(r);
      set_pocket_solenoid(-1);
      t.timer = p306();
      t.step = 3;
      return 0;
    case 2:
      if (--t.timer <= 0) return pocket_end(fail(15, ALARM_TOOL_ARM_FAULT));
      if (check_changer_idle() == 0) {
        set_pocket_solenoid(-1);
        t.timer = p306() < 1 ? 10 : p306();
        t.step = 3;
      }
      return 0;
    case 3:
      if ((r = wait_pocket_down(t, 4)) != 0) return pocket_end(r);
      return 0;
    case 4:
      if (--t.timer > 0) return 0;
      if ((r = check_pocket_down()) != 0) return pocket_end(r);
      t.step = 11;
      return 0;
    case 11:
      if (t.dir == 1 && (staging_tool != 0 || shuttle_tool != 0)) return pocket_end(fail(7, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR));
      if (t.dir == -1 && returned_tool() != pocket_tool(tc_current_pocket))
        return pocket_end(fail(8, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR));
      if ((r = check_pocket_down()) != 0) return pocket_end(r);
      drive_shuttle(t, 12);
      return 0;
    case 12:
      if (--t.timer <= 0) return pocket_end(fail(13, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      if ((r = check_pocket_down()) != 0) return pocket_end(r);
      when_shuttle_left(t, 13);
      return 0;
    case 13:
      if (--t.timer <= 0) return pocket_end(fail(14, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      if ((r = check_pocket_down()) != 0) return pocket_end(r);
      when_shuttle_home(t);
      return 0;
    case 21:
    case 22:
    case 23:
      return raise_and_settle(t, 21, pocket_end);
    default:
      return pocket_end(fail(6, ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR));
  }
}

// --- the stand-alone shuttle transfer ---

int16_t run_shuttle_transfer(int16_t start, int16_t dir) {
  return par<PAR_CAROUSEL_TYPE>() == 2 ? run_shuttle_transfer_servo(start, dir) : run_shuttle_transfer_motor(start, dir);
}

namespace {

int16_t shuttle_end(int16_t r) {
  shuttle_transfer_active = 0;
  shuttle_transfer_dir = 0;
  return transfer_end(shuttle_tr, r);
}

// The carousel brings `pocket` in front for a shuttle transfer: first_step
// starts the positioning, wait_step waits on it, on to next_step once the
// pocket is there. Pointers of the servo carousel, else of the motor
// carousel. 0 while moving or moving on, else the transfer's end.
int16_t position_pocket(int16_t pocket, bool servo, int16_t first_step, int16_t wait_step, int16_t next_step) {
  transfer_rec& t = shuttle_tr;
  if (pocket == 0) return shuttle_end(fail(servo ? 14 : 17, ALARM_POCKET_TOOL_TABLE_ERROR));
  const bool first = t.step == first_step;
  const int16_t r = run_carousel_positioning(first ? int16_t(1) : int16_t(0), pocket);
  if (r == 0) {
    t.step = wait_step;
    return 0;
  }
  if (r < 0) return shuttle_end(r);
  if (r != pocket) {
    if (!servo) return shuttle_end(fail(first ? 16 : 18, ALARM_POCKET_TOOL_TABLE_ERROR));
    tc_current_pocket = 0;
    return shuttle_end(fail(9, ALARM_CAROUSEL_POSITIONING_ERROR));
  }
  t.step = next_step;
  return 0;
}

// Steps 15-23 shared by both carousels: lower the pocket, drive the shuttle
// out and back, raise the pocket. Pointers of the two shuttle time-outs.
int16_t shuttle_steps(int16_t away_pointer, int16_t home_pointer) {
  transfer_rec& t = shuttle_tr;
  int16_t r;
  switch (t.step) {
    case 15:
      if (fully_down()) {
        t.step = 18;
        return 0;
      }
      if ((r = check_changer_idle()) != 0) return shuttle_end(r);
      set_pocket_solenoid(-1);
      t.timer = p306();
      t.step = 16;
      return 0;
    case 16:
      if ((r = wait_pocket_down(t, 17)) != 0) return shuttle_end(r);
      return 0;
    case 17:
      if (--t.timer <= 0) t.step = 18;
      return 0;
    case 18:
      if (!fully_down()) {
        t.step = 15;
        return 0;
      }
      drive_shuttle(t, 19);
      return 0;
    case 19:
      if (--t.timer < 1) return shuttle_end(fail(away_pointer, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      when_shuttle_left(t, 20);
      return 0;
    case 20:
      if (--t.timer < 1) return shuttle_end(fail(home_pointer, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      when_shuttle_home(t);
      return 0;
    case 21:
    case 22:
    case 23:
      return raise_and_settle(t, 21, shuttle_end);
    default:
      return shuttle_end(fail(13, ALARM_POCKET_TOOL_TABLE_ERROR));
  }
}

// The opening both shuttle transfers share: the request taken on a start,
// the transfer marked active, the pocket raised. True when this call ends
// there (its result in *result); false once step 12 is due.
bool shuttle_opening(int16_t start, int16_t dir, int16_t* result) {
  transfer_rec& t = shuttle_tr;
  if (start == 1 && t.step == 0) {
    take_request(t, dir);
  }
  *result = 0;
  switch (t.step) {
    case 0:
      return true;
    case 1:
      shuttle_transfer_active = 1;
      shuttle_transfer_dir = t.dir;
      t.step = shuttle_tool != 0 ? int16_t(300) : int16_t(10);  // a held tool: an interrupted transfer
      return true;
    case 10:
    case 11: {
      // The pocket up before anything moves; step 12 once it is.
      if (t.step == 10) {
        if (!pocket_up()) set_pocket_solenoid(1);
        t.count = 0;
        t.step = 11;
      }
      const int16_t r = wait_pocket_up(t, 12);
      if (r != 0) *result = shuttle_end(r);
      return true;
    }
    default:
      return false;
  }
}


// Steps 300-352: a transfer interrupted with the tool on the shuttle goes
// on. The held tool's pocket is brought in front (the pocket raised first
// when it is down), lowered, and the shuttle driven home with the tool.
// Pointers of the servo carousel, else of the motor carousel.
int16_t shuttle_resume(bool servo) {
  transfer_rec& t = shuttle_tr;
  const int16_t held_pocket = find_tool_pocket(shuttle_tool);
  int16_t r;
  switch (t.step) {
    case 300: {
      if (held_pocket == 0) return shuttle_end(fail(servo ? 14 : 17, ALARM_POCKET_TOOL_TABLE_ERROR));
      int16_t at = tc_current_pocket;
      if (servo) {
        at = get_servo_carousel_pocket();
        if (at < 0) return shuttle_end(at);
        if (at == 0) return shuttle_end(fail(9, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
        tc_current_pocket = at;
      }
      if (!shuttle_away() || (t.dir == 1 && staging_tool != 0))
        return shuttle_end(fail(servo ? 9 : 11, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      if (at == held_pocket)
        t.step = fully_down() ? int16_t(350) : int16_t(344);
      else
        t.step = 310;
      return 0;
    }
    case 310:
      t.count = 0;
      if (t.dir == 1) {
        if (in(INPUT_TOOL_CHANGER_IN))
          t.step = 344;
        else if (in(INPUT_TOOL_CHANGER_OUT) || out(OUTPUT_TOOL_CHANGER_DOOR))
          t.step = 350;
        else
          t.step = 344;
      } else if (fully_down()) {
        set_pocket_solenoid(1);
        t.step = 320;
      } else {
        t.step = 330;
      }
      return 0;
    case 320:
      if ((r = wait_pocket_up(t, 330)) != 0) return shuttle_end(r);
      return 0;
    case 330:
    case 340:
      return position_pocket(held_pocket, servo, 330, 340, 344);
    case 344:
      t.count = 0;
      set_pocket_solenoid(-1);
      t.step = 346;
      return 0;
    case 346:
      if (fully_down()) {
        t.timer = settle_calls();
        t.step = 348;
      } else if (++t.count > p306()) {
        r = check_pocket_down();
        return shuttle_end(r != 0 ? r : fail(20, ALARM_ATC_SWITCH_FAULT));
      }
      return 0;
    case 348:
      if (--t.timer <= 0) t.step = 350;
      return 0;
    case 350:
      if (!fully_down()) {
        r = check_pocket_down();
        return shuttle_end(r != 0 ? r : fail(20, ALARM_ATC_SWITCH_FAULT));
      }
      drive_shuttle(t, 352);
      return 0;
    default:  // 352: the shuttle home with the tool
      if (--t.timer < 1) return shuttle_end(fail(servo ? 9 : 12, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      when_shuttle_home(t);
      return 0;
  }
}

bool resuming(int16_t step) { return step >= 300 && step <= 352; }

// Step 12 of the servo carousel: the request checked against the records.
int16_t servo_request_checks() {
  transfer_rec& t = shuttle_tr;
  if (shuttle_tool != 0) return shuttle_end(fail(9, ALARM_POCKET_TOOL_TABLE_ERROR));
  if (t.dir == 1) {
    if (tc_current_pocket == 0) return shuttle_end(fail(10, ALARM_POCKET_TOOL_TABLE_ERROR));
    if (staging_tool != 0 && staging_tool == pocket_tool(tc_current_pocket)) return shuttle_end(1);
    if (staging_tool != 0) return shuttle_end(fail(11, ALARM_POCKET_TOOL_TABLE_ERROR));
    t.step = 15;
  } else if (t.dir == -1) {
    if (staging_tool == 0) return shuttle_end(fail(12, ALARM_POCKET_TOOL_TABLE_ERROR));
    t.step = 13;
  } else {
    return shuttle_end(fail(13, ALARM_POCKET_TOOL_TABLE_ERROR));
  }
  return 0;
}

// Step 12 of the motor carousel: kept apart from servo_request_checks, its
// checks and their order differ (an empty pocket in front is refused here).
int16_t motor_request_checks() {
  transfer_rec& t = shuttle_tr;
  if (tc_current_pocket == 0 || (t.dir == 1 && pocket_tool(tc_current_pocket) == 0) || shuttle_tool != 0)
    return shuttle_end(fail(15, ALARM_POCKET_TOOL_TABLE_ERROR));
  if ((t.dir == 1 && staging_tool != 0) || (t.dir == -1 && staging_tool == 0)) return shuttle_end(1);
  if (t.dir == -1) {
    t.step = 13;
  } else if (t.dir == 1) {
    t.step = 15;
  } else {
    return shuttle_end(fail(15, ALARM_POCKET_TOOL_TABLE_ERROR));
  }
  return 0;
}

// The stand-alone shuttle transfer of either carousel: the steps are the
// same, the request checks and the alarm pointers are the carousel's.
int16_t shuttle_transfer(int16_t start, int16_t dir, bool servo) {
  transfer_rec& t = shuttle_tr;
  int16_t r;
  if (shuttle_opening(start, dir, &r)) return r;
  if (resuming(t.step)) return shuttle_resume(servo);
  switch (t.step) {
    case 12:
      return servo ? servo_request_checks() : motor_request_checks();
    case 13:
    case 14:
      return position_pocket(find_tool_pocket(staging_tool), servo, 13, 14, 15);
    default:
      return servo ? shuttle_steps(9, 10) : shuttle_steps(11, 12);
  }
}

}  // namespace

int16_t run_shuttle_transfer_servo(int16_t start, int16_t dir) { return shuttle_transfer(start, dir, true); }

int16_t run_shuttle_transfer_motor(int16_t start, int16_t dir) { return shuttle_transfer(start, dir, false); }

// --- the recovery transfer ---

int16_t run_recovery_transfer(int16_t start, int16_t dir) {
  transfer_rec& t = recovery_tr;
  if (start == 1 && t.step == 0) {
    take_request(t, dir);
  }
  int16_t r;
  switch (t.step) {
    case 0:
      return 0;
    case 1: {
      recovery_transfer_active = 1;
      set_shuttle_motor(0);
      const int16_t held = returned_tool();
      if (t.dir == -1 && held != 0) {
        // The records follow the shuttle switch.
        if (shuttle_away()) {
          shuttle_tool = held;
          staging_tool = 0;
        } else {
          staging_tool = held;
          shuttle_tool = 0;
        }
        if (held != pocket_tool(tc_current_pocket)) return recovery_end(fail(31, ALARM_POCKET_TOOL_TABLE_ERROR));
      } else if (t.dir == -1 || (t.dir == 1 && staging_tool != 0) || (t.dir != 1 && t.dir != -1)) {
        return recovery_end(fail(15, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      }
      t.step = 2;
      return 0;
    }
    case 2:
      if (!fully_down()) {
        if ((r = check_changer_idle_for_recovery()) != 0) return recovery_end(r);
        set_pocket_solenoid(-1);
      }
      t.timer = p306();
      t.step = 3;
      return 0;
    case 3:
      if ((r = wait_pocket_down(t, 4)) != 0) return recovery_end(r);
      return 0;
    case 4:
      if (--t.timer < 1) t.step = 11;
      return 0;
    case 11:
      if (!fully_down()) {
        t.step = 2;
        return 0;
      }
      drive_shuttle(t, shuttle_away() ? int16_t(13) : int16_t(12));
      return 0;
    case 12:
      // Kept apart from when_shuttle_left and when_shuttle_home: the recovery
      // moves only a staged tool, and clears a pocket the returned tool does not match.
      if (--t.timer < 0) return recovery_end(fail(16, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      if (debounced(t, true)) {
        if (t.dir == 1) {
          shuttle_tool = pocket_tool(tc_current_pocket);
        } else {
          if (staging_tool != 0) shuttle_tool = staging_tool;
          staging_tool = 0;
        }
        t.timer = p615();
        t.count = 0;
        t.step = 13;
      }
      return 0;
    case 13:
      if (--t.timer < 0) return recovery_end(fail(17, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
      if (debounced(t, false)) {
        set_shuttle_motor(0);
        if (t.dir == 1) {
          staging_tool = shuttle_tool;
        } else if (tc_current_pocket >= 1 && tc_current_pocket < pocket_table_size &&
                   pocket_tool_table[tc_current_pocket] != shuttle_tool) {
          pocket_tool_table[tc_current_pocket] = 0;
        }
        shuttle_tool = 0;
        screen_restart_flag = -1;
        t.step = 21;
      }
      return 0;
    case 21:
    case 22:
    case 23:
      return raise_and_settle(t, 21, recovery_end);
    default:
      return recovery_end(fail(15, ALARM_TOOL_SHUTTLE_MOVE_ERROR));
  }
}

void keep_stopped_transfer_records() {
  if (!shuttle_away() || shuttle_tool != 0) return;
  // The step of each transfer that waits for the shuttle switch to hold its
  // away state; the records would have moved once the count had run out.
  if (pocket_tr.step == 12) {
    shuttle_left(pocket_tr.dir);
  } else if (shuttle_tr.step == 19) {
    shuttle_left(shuttle_tr.dir);
  } else if (recovery_tr.step == 12) {
    shuttle_left(recovery_tr.dir);
  }
}

void reset_cage_transfer_words() {
  pocket_tr = {};
  shuttle_tr = {};
  recovery_tr = {};
}
