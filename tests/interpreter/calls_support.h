// Programs in the program store for the call tests: program text loaded
// through the program loader, the run started at a program's first block,
// and the read-ahead stepped with a drain standing in for the executor.
#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "moves_support.h"
#include "program/directory.h"
#include "program/program_loader.h"
#include "../emulator/served_program_file.h"

struct calls_test : moves_test {
  // Loads the programs of text (between '%' lines) into program memory.
  static void load(const std::string& text) {
    served_program_file file(text, "CALLS.NC");
    save_directory_backup();
    int32_t number = -1;
    ASSERT_EQ(load_programs_from_text('2', &number), 0);
  }

  // Starts the run at the first block of program number.
  static void start(int32_t number) {
    current_program = find_program(number);
    ASSERT_GE(current_program, 0);
    start_read_ahead(program_offsets[current_program]);
  }

  // Steps the read-ahead n passes (while it runs); each pass drains the queue
  // into trace when given.
  static void step(int n, std::vector<motion_block_rec>* trace = nullptr) {
    for (int i = 0; i < n && read_ahead_running; ++i) {
      run_read_ahead();
      if (trace == nullptr) continue;
      for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
        trace->push_back(motion_queue[s]);
      drain();
    }
  }

  // The moves of a trace: the records with an axis kind.
  static std::vector<motion_block_rec> moves(const std::vector<motion_block_rec>& trace) {
    std::vector<motion_block_rec> out;
    for (const motion_block_rec& r : trace) {
      if (r.letter != 0 && r.letter != 2 && r.letter != 3) continue;
      bool axis = false;
      for (int a = 0; a < 10; ++a) axis = axis || r.kind[a] > 0;
      if (axis && r.code >= 0) out.push_back(r);
    }
    return out;
  }
};
