// The N lines of the device file a program runs from, so that a jump or a
// P-Q cycle whose block lies behind it finds its line without reading the
// file again: a G70 looks for its P line from the line after it, so the
// search read on to the file's end and then from the start, the whole file
// once per cycle, and a long turning program run from a drive slowed down
// with every cycle. Built by the first search of a run, in one read of the
// file from the program's start, and kept while the run goes on with the same
// file; every CYCLE START forgets it. It answers only a search from a line
// start that read passed, so each answer is the line the read would stop at;
// any other search, a file the read could not finish, or one with more lines
// or N lines than the tables hold, is searched by reading as before.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "executive/cycle_state.h"
#include "program/detokenizer.h"
#include "transfer/file_requests.h"
#include "transfer/remote_program.h"

namespace {

struct file_label_rec {
  int32_t value;  // the N value
  int32_t line;   // offset of its line
};
constexpr int32_t file_label_limit = 65536;
constexpr int32_t file_line_limit = 1 << 20;
file_label_rec file_labels[file_label_limit];  // sorted by value, then line
int32_t file_line_starts[file_line_limit];     // every line start read, rising

struct file_label_index_rec {
  int16_t record;              // current_file_program when built, -1 no index
  int16_t slot;                // its file request slot
  char path[file_path_size];   // its path
  int32_t start;               // the program's start the read began at
  int32_t size;                // the file's size
  int32_t end;                 // where the read ended
  int32_t lines;               // line starts kept; -1 the file cannot be indexed
  int32_t count;               // N lines kept
};
file_label_index_rec file_label_index{-1, 0, {}, 0, 0, 0, -1, 0};
char index_line[line_text_limit + 3];  // the line the build read last

bool label_before(const file_label_rec& a, const file_label_rec& b) {
  return a.value != b.value ? a.value < b.value : a.line < b.line;
}

// The value of an N line's text when a search for an integer can match it.
bool label_value(const char* line, int32_t* value) {
  char got[number_text_limit + 2];
  if (normalize_number_text(line + 1, got) < 0 || got[0] == 0) return false;
  char* end = nullptr;
  const long v = std::strtol(got, &end, 10);
  if (*end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  char raw[16], again[number_text_limit + 2];
  std::snprintf(raw, sizeof raw, "%ld", v);
  normalize_number_text(raw, again);
  if (std::strcmp(again, got) != 0) return false;
  *value = int32_t(v);
  return true;
}

void build_file_label_index(const file_program_rec& r, int32_t start, int32_t size) {
  file_label_index_rec& x = file_label_index;
  x.record = current_file_program;
  x.slot = r.slot;
  std::memcpy(x.path, r.path, sizeof x.path);
  x.start = start;
  x.size = size;
  x.end = start;
  x.lines = -1;
  x.count = 0;
  if (seek_file_slot(r.slot, start, 0) != 0) return;
  int32_t lines = 0, count = 0, at = start;
  while (at < size) {
    if (read_slot_line(index_line, int16_t(sizeof index_line), r.slot) == nullptr) return;
    if (lines == file_line_limit) return;
    file_line_starts[lines++] = at;
    int32_t value = 0;
    if (index_line[0] == 'N' && label_value(index_line, &value)) {
      if (count == file_label_limit) return;
      file_labels[count++] = {value, at};
    }
    at = tell_file_slot(r.slot);
  }
  std::sort(file_labels, file_labels + count, label_before);
  x.end = at;
  x.lines = lines;
  x.count = count;
}

bool index_holds(const file_program_rec& r, int32_t start, int32_t size) {
  const file_label_index_rec& x = file_label_index;
  return x.record == current_file_program && x.slot == r.slot && x.start == start && x.size == size &&
         std::strncmp(x.path, r.path, sizeof x.path) == 0;
}

// The first N value line in [from, to), -1 none.
int32_t indexed_line(int32_t value, int32_t from, int32_t to) {
  const file_label_rec* first = file_labels;
  const file_label_rec* past = file_labels + file_label_index.count;
  const file_label_rec* e = std::lower_bound(first, past, file_label_rec{value, from}, label_before);
  if (e == past || e->value != value || e->line >= to) return -1;
  return e->line;
}

}  // namespace

bool find_label_in_file_index(const file_program_rec& r, int32_t value, int32_t from, int32_t wrap, int32_t size,
                              int32_t* found) {
  if (!cycle_running || r.slot == 0 || wrap < 0 || from < wrap) return false;
  if (!index_holds(r, wrap, size)) build_file_label_index(r, wrap, size);
  const file_label_index_rec& x = file_label_index;
  if (x.lines < 0) return false;
  const bool line_start = from == x.end || std::binary_search(file_line_starts, file_line_starts + x.lines, from);
  if (!line_start) return false;
  *found = indexed_line(value, from, x.end);
  if (*found < 0 && wrap < from) *found = indexed_line(value, wrap, from);
  return true;
}

void forget_file_label_index() { file_label_index.record = -1; }

void reset_file_label_index_words() {
  file_label_index = file_label_index_rec{-1, 0, {}, 0, 0, 0, -1, 0};
  // file_labels and file_line_starts keep their contents: they are read only
  // below the counts of an index that holds, and a build fills them first.
  index_line[0] = 0;
}
