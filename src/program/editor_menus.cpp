// The editor's menus (CNC thread): the two tables that make up the five
// pull-down menus, the menu bar with its two popups (the menu list and the
// item list of the current menu) and their keys, the jog handle as menu
// steps, the key filters and default texts the prompts share, the commands
// of the PROGRAM and HELP menus, the frame title operations, the screen
// rectangles kept under a popup and pad_text_to_width. Also the state of
// the editor help window, whose code is in editor_help.cpp.
#include "program/editor_menus.h"

#include <array>
#include <cstring>

#include "emulator/keys.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/switch_bits.h"
#include "interpreter/machine_queries.h"
#include "program/block_select.h"
#include "program/directory.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_commands.h"
#include "program/editor_search.h"
#include "program/program_list.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "program/second_edit.h"
#include "screen/dual_text.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/status_bar.h"
#include "screen/widget_support.h"

namespace {

// Every item in id order; LATHE leaves out REVERSE X & Y.
constexpr menu_item_rec all_menu_items[28] = {
    {0, 0, 0, create_program_command},
    {1, MENU_ITEM_SHOWS_LIST, 0, select_from_list_command},
    {2, 0, 0, duplicate_program_command},
    {3, MENU_ITEM_SHOWS_LIST, 0, delete_from_list_command},
    {4, 0, 0, swap_programs_command},
    {5, 0, 0, switch_side_command},
    {6, 0, 0, undo_command},
    {7, MENU_ITEM_SHOWS_LIST, 0, select_text_command},
    {8, 0, 0, move_selected_command},
    {9, 0, 0, copy_selected_command},
    {10, 0, 0, delete_selected_command},
    {11, 0, 0, cut_to_clipboard_command},
    {12, 0, 0, copy_to_clipboard_command},
    {13, 0, 0, paste_clipboard_command},
    {14, 0, 0, find_text_command},
    {15, 0, 0, find_again_command},
    {16, 0, 0, find_and_replace_command},
    {17, 0, 0, remove_line_numbers_command},
    {18, 0, 0, renumber_all_lines_command},
    {19, 0, 0, renumber_by_tool_command},
    {20, 0, 0, reverse_signs_command},
    {21, 0, 0, reverse_x_y_command},
    // SEND RS232, RECEIVE RS232, SEND DISK, RECEIVE DISK, DISK DIRECTORY: in
    // no menu; their texts and help blocks keep the ids.
    {22, MENU_ITEM_SHOWS_LIST, 0, nullptr},
    {23, 0, 0, nullptr},
    {24, 0, 0, nullptr},
    {25, 0, 0, nullptr},
    {26, MENU_ITEM_SHOWS_LIST, 0, nullptr},
    {27, 0, 0, how_to_use_editor_command},
};

// Copies the table in id order and drops id 21 on a lathe, so each later item sits one place lower
// there. From that point on an item's index and its id differ; help and text lookups go by id, the
// menu slices by index. editor_menu_item_count must match the number of items kept, since a larger
// value would leave zeroed items at the end.
constexpr std::array<menu_item_rec, editor_menu_item_count> configuration_items() {
  std::array<menu_item_rec, editor_menu_item_count> out{};
  size_t n = 0;
  for (const menu_item_rec& r : all_menu_items)
    if (is_mill || r.id != ITEM_REVERSE_X_Y) out[n++] = r;
  return out;
}

// A position in editor_menu_items, not an id: the item keeps id 27 on a lathe although it moves to
// index 26.
constexpr int16_t how_to_use_index = is_mill ? 27 : 26;

// The popups' placement, pixels.
constexpr int16_t menu_bar_x = 144, menu_bar_y = 34, menu_bar_width = 96;
// The item list stands directly right of the bar (144 + 96 = 240) and starts one row below the
// bar's top (34 + 14 = 48).
constexpr int16_t menu_items_x = 240, menu_items_y = 48, menu_items_width = 256;
constexpr int16_t menu_row_height = 14;

constexpr int16_t handle_menu_threshold = 3;  // handle counts per menu step

// The range of printable ASCII characters. It excludes 0, which on_yanc_key depends on.
bool printable(int16_t key) { return key >= 32 && key <= 126; }

void show_text(int16_t n) { show_message(get_message_text(n), 0); }

}  // namespace

const std::array<menu_item_rec, editor_menu_item_count> editor_menu_items = configuration_items();

namespace {
// Each menu is a run of consecutive items given by its first item and count: PROGRAM has 0 to 5,
// EDIT 6 to 13, SEARCH 14 to 16, MODIFY 17 to 21. REVERSE X & Y is the last of MODIFY, so leaving
// it out shortens that run and shifts no other start except HELP's. Inserting an item means
// adjusting every start behind it.
constexpr editor_menu_rec initial_menus[editor_menu_count] = {
    {MENU_TEXT_HELP, 0, 1, 28, &editor_menu_items[how_to_use_index]},
    {MENU_TEXT_MODIFY, 0, is_mill ? 5 : 4, 23, &editor_menu_items[17]},
    {MENU_TEXT_SEARCH, 0, 3, 26, &editor_menu_items[14]},
    {MENU_TEXT_EDIT, 0, 8, 31, &editor_menu_items[6]},
    {MENU_TEXT_PROGRAM, 0, 6, 28, &editor_menu_items[0]},
};
}  // namespace

// The working copy; it is writable because each menu remembers its highlighted item here.
// reset_editor_menu_words copies the initial table back.
editor_menu_rec editor_menus[editor_menu_count] = {
    initial_menus[0], initial_menus[1], initial_menus[2], initial_menus[3], initial_menus[4],
};

// Holds the help window's shown bit together with the flags of the chosen menu item, so changes
// must set or clear single bits and not assign the whole word.
int16_t editor_flags;
int16_t menu_bar_redraw;
int16_t current_menu;
int16_t current_menu_item;
// The menu and item that handle_menu_key acted on last. It compares them with the current ones to
// decide when the help text or the item list has to change.
int16_t last_open_menu;
int16_t last_highlighted_item;
// Handle counts, with sign, that have not yet added up to a menu step.
int32_t menu_handle_accumulator;
char prompt_defaults[prompt_default_count][prompt_default_size];
// 0: nothing refused; 1: refused with the prompt handler left in place; -1: refused, and
// create_program_from_input ends the handler and sets the word back to 0.
int16_t new_program_status;
char frame_title_copy[frame_title_size];

// Text number of the help block's first line; help_top_line is added to it when drawing.
int16_t help_first_text;
int16_t help_line_count;
int16_t help_top_line;
int16_t help_redraw;
int16_t help_scrolled;
int16_t help_colour;
// Tick reading at which the scroll colour ends; it has a meaning only while help_colour is not 0.
int32_t help_colour_until;
int16_t help_saved_topic;

namespace {
// The characters under a saved screen rectangle, row after row.
uint8_t screen_rect_chars[screen_rect_save_cells];
}  // namespace

// --- key filters of the prompts ---

int16_t on_write_key(void (*fn)()) {
  // WRITE runs fn and leaves the prompt as it is, so fn has to end it; UNDO ends it here and drops
  // the typed text. The result is -1 for a key dealt with here and 0 for one that is not.
  const int16_t key = get_pending_edit_key();
  if (key == KWRITE) {
    fn();
    return -1;
  }
  if (key == KUNDO) {
    end_edit_prompt(0);
    clear_input_line();
    return -1;
  }
  return 0;
}

int16_t on_yanc_key(void (*fn)()) {
  const int16_t key = get_pending_edit_key();
  if (printable(key)) {
    // strchr also finds the terminating zero, so key 0 would count as a match without the
    // printable test above. fn is not told which of the four letters was pressed. Other printable
    // keys are swallowed without effect.
    if (std::strchr("YANC", key)) fn();
    return -1;
  }
  if (key == KUNDO) {
    end_edit_prompt(0);
    return -1;
  }
  return key == KWRITE ? -1 : 0;
}

int16_t on_yes_no_key(void (*fn)(int16_t key)) {
  const int16_t key = get_pending_edit_key();
  if (printable(key)) {
    if (key == 'Y' || key == 'N') fn(key);
    return -1;
  }
  if (key == KUNDO) {
    end_edit_prompt(0);
    // Runs after the prompt has ended, so the cancel handler may start a prompt of its own.
    call_edit_cancel_handler();
    return -1;
  }
  return key == KWRITE ? -1 : 0;
}

int16_t filter_find_direction(void (*action)(int16_t direction)) {
  const int16_t key = get_pending_edit_key();
  if (key == KUNDO) {
    end_edit_prompt(0);
    return -1;
  }
  if (key == KWRITE) return -1;
  if (!printable(key)) return 0;
  if (key == 'B') {
    // Set before action runs, so that the search it starts can see the direction. 'F' leaves the
    // word as it was.
    search_backward = -1;
    action('B');
  } else if (key == 'F') {
    action('F');
  }
  return -1;
}

void clear_prompt_default(int16_t k) {
  if (k >= 0 && k < prompt_default_count) prompt_defaults[k][0] = 0;
}

void load_prompt_default(int16_t k) {
  // An index out of range is treated like an empty default: the input line ends up empty.
  if (k < 0 || k >= prompt_default_count || prompt_defaults[k][0] == 0) {
    clear_input_line();
    return;
  }
  clear_input_line();
  const size_t n = strnlen(prompt_defaults[k], prompt_default_size - 1);
  // The text is copied without a terminating zero; the length set next tells how much of the line
  // counts.
  std::memcpy(input_line, prompt_defaults[k], n);
  input_line_length = int16_t(n);
}

// --- the menu bar ---

namespace {

const menu_item_rec& current_item() {
  const editor_menu_rec& m = editor_menus[current_menu];
  // An index that does not fit the current menu falls back to its first item, so the reference
  // stays inside the menu's run. With item 7 left over from EDIT and SEARCH current (3 items),
  // item 0 is returned. current_menu itself is not checked.
  const int16_t i = current_menu_item >= 0 && current_menu_item < m.count ? current_menu_item : 0;
  return m.items[i];
}

void fill_menu_bar(popup_items_rec* area) {
  area->title = nullptr;
  for (int16_t i = 0; i < editor_menu_count; ++i)
    area->items[i] = {get_menu_item_text(editor_menus[i].title_id), nullptr, i};
  area->count = editor_menu_count;
  area->initial_selection = current_menu;
  area->x = menu_bar_x;
  area->y = menu_bar_y;
  area->width = menu_bar_width;
}

void fill_menu_items(popup_items_rec* area) {
  const editor_menu_rec& m = editor_menus[current_menu];
  area->title = get_menu_item_text(m.title_id);
  for (int16_t i = 0; i < m.count; ++i) area->items[i] = {get_menu_item_text(m.items[i].id), nullptr, i};
  area->count = m.count;
  area->initial_selection = m.remembered;
  area->x = menu_items_x;
  // Moves the list down with the menu's row in the bar: for menu 2 it opens at 48 + 14 * 2 = 76.
  area->y = int16_t(menu_items_y + menu_row_height * current_menu);
  area->width = menu_items_width;
}

// Makes item the highlighted one of the current menu, remembered by the menu.
void highlight(int16_t item) {
  // Both words change together; fill_menu_items takes its first selection from the remembered one,
  // so the list would otherwise reopen on another item than the one the keys act on.
  current_menu_item = item;
  editor_menus[current_menu].remembered = uint8_t(item);
}

void enter_menu(int16_t menu) {
  current_menu = menu;
  // Changing menus with the arrow keys returns to the item last highlighted there, unlike the jog
  // handle, which enters at the near end.
  current_menu_item = editor_menus[menu].remembered;
}

int16_t next_menu(int16_t menu) { return menu == editor_menu_count - 1 ? 0 : int16_t(menu + 1); }
int16_t previous_menu(int16_t menu) { return menu == 0 ? int16_t(editor_menu_count - 1) : int16_t(menu - 1); }

}  // namespace

void open_menu_bar() {
  // Opens the popups only when none is up: first the bar, then the item list on top of it, giving
  // depth 2. handle_menu_key relies on this order, taking depth 1 to mean that only the bar is
  // left. The two last_ words are set to match, so the first key does not look like a change.
  if (get_popup_depth() == 0) {
    current_menu_item = editor_menus[current_menu].remembered;
    open_popup(fill_menu_bar, nullptr, -1, 0);
    open_menu_items();
    last_open_menu = current_menu;
    last_highlighted_item = current_menu_item;
  }
  // Done even when popups are already open, which brings the help text back to the current item's
  // first line.
  open_editor_help(0);
}

void open_menu_items() { open_popup(fill_menu_items, nullptr, -1, 0); }

void close_editor_menus() {
  close_all_popups(-1);
  // Tested because close_editor_help restores help_saved_topic, which is set only when the window
  // opens; without an open window it would put back an old topic.
  if (editor_flags & EDITOR_HELP_SHOWN) close_editor_help();
  request_edit_redraw(1);
}

// Goes by the popup depth alone, so it does not tell the menus from another popup.
bool is_menu_open() { return get_popup_depth() > 0; }

int16_t handle_menu_key(int16_t key) {
  // The item list was closed by a change of menu: it opens for the new menu.
  if (get_popup_depth() == 1) {
    // A change of menu takes two calls. The call with the key closes the old item list and moves
    // the bar; this part of the next call, which may come with key 0, opens the new list and its
    // help.
    redraw_popups();
    open_menu_items();
    open_editor_help(0);
  }
  if (key == 0) key = handle_steps_to_key(handle_menu_threshold);
  // The key passed on to the popup on top. LEFT and RIGHT become UP and DOWN because the bar is a
  // vertical list, and by the time the popup gets the key a change of menu has left the bar on
  // top.
  int16_t popup_key = key;
  int16_t consumed = -1;
  const int16_t count = editor_menus[current_menu].count;
  switch (key) {
    case KLEFT:
      enter_menu(previous_menu(current_menu));
      popup_key = KUP;
      break;
    case KRIGHT:
      enter_menu(next_menu(current_menu));
      popup_key = KDOWN;
      break;
    case KUP: highlight(current_menu_item == 0 ? int16_t(count - 1) : int16_t(current_menu_item - 1)); break;
    case KDOWN: highlight(current_menu_item >= count - 1 ? int16_t(0) : int16_t(current_menu_item + 1)); break;
    case KEY_HANDLE_FORWARD:
      // The handle runs through all menus as one long list. A step past PROGRAM's last item (menu
      // 4, item 5) goes to menu 0, item 0, whereas DOWN would wrap to PROGRAM's own first item.
      if (current_menu_item < count - 1) {
        highlight(int16_t(current_menu_item + 1));
      } else {
        current_menu = next_menu(current_menu);
        highlight(0);
      }
      popup_key = KDOWN;
      break;
    case KEY_HANDLE_BACK:
      // The same walk backwards: from menu 0, item 0 it goes to the last item of menu 4.
      // current_menu must change first, because both the count and highlight refer to it.
      if (current_menu_item > 0) {
        highlight(int16_t(current_menu_item - 1));
      } else {
        current_menu = previous_menu(current_menu);
        highlight(int16_t(editor_menus[current_menu].count - 1));
      }
      popup_key = KUP;
      break;
    case KRESET:
      close_editor_menus();
      consumed = 0;  // the pane still resets
      break;
    case KUNDO:
    case KCANCEL: close_editor_menus(); break;
    case KWRITE: {
      // Taken before the menus close; it refers to the constant item table, so it stays valid
      // while the action runs.
      const menu_item_rec& item = current_item();
      close_editor_menus();
      menu_bar_redraw = -1;
      // Texts kept from an earlier command are dropped, so the chosen one starts with empty prompt
      // defaults.
      for (int16_t k = prompt_default_count - 1; k >= 0; --k) clear_prompt_default(k);
      // Set before the action is called, so that code it runs, such as open_editor_help, already
      // sees whether the item shows a list.
      editor_flags = int16_t(editor_flags | item.flags);
      if (item.action) item.action();
      break;
    }
    default: consumed = 0; break;
  }
  // Compares the item index only. Going from HELP item 0 to MODIFY item 0 is not noticed here; the
  // help then follows on the next call, when the item list is reopened.
  if (current_menu_item != last_highlighted_item) {
    last_highlighted_item = current_menu_item;
    open_editor_help(0);
  }
  if (current_menu != last_open_menu) {
    // Closes just the item list, which shows the old menu. This has to come before
    // handle_popup_key, so that the key moves the bar's highlight and not the list's.
    if (get_popup_depth() > 1) close_popup(-1, 0);
    last_open_menu = current_menu;
  }
  handle_popup_key(popup_key);
  return consumed;
}

int16_t handle_steps_to_key(int16_t threshold) {
  if (!(common_switch_1() & CS1_HANDLE_CURSOR)) return 0;
  // Read once into a local, so the comparison, the sum and the new reference all use the same
  // reading even if the handle turns meanwhile.
  const int32_t count = jog_handle_count.load(std::memory_order_relaxed);
  if (count == handle_cursor_count || feed_by_handle || spindle_by_handle) return 0;
  // Every count is added once: the reference follows the handle at once.
  menu_handle_accumulator += count - handle_cursor_count;
  handle_cursor_count = count;
  const int32_t sum = menu_handle_accumulator;
  // With a threshold of 3, two counts forward give nothing and a third gives one step. Counts in
  // opposite directions cancel out.
  if (sum < threshold && sum > -threshold) return 0;
  // What exceeds the threshold is dropped: seven counts arriving at once make one step, not two.
  menu_handle_accumulator = 0;
  return sum > 0 ? KEY_HANDLE_FORWARD : KEY_HANDLE_BACK;
}

void make_menu_item_current(int16_t menu, int16_t item) {
  // Must be set first, since highlight stores the item in the menu that is current.
  current_menu = menu;
  highlight(item);
}

int16_t current_menu_item_id() { return current_item().id; }

void set_menu_bar_redraw(int16_t value) { menu_bar_redraw = value; }
int16_t get_menu_bar_redraw() { return menu_bar_redraw; }

void clear_program_list_marks() {
  // Affects the menus' remembered items only; current_menu_item keeps its value until a menu is
  // opened or entered.
  for (editor_menu_rec& m : editor_menus) m.remembered = 0;
}

// --- CREATE NEW PROGRAM ---

namespace {

void blank_prompt_row() {
  goto_text_cell(text_column, int16_t(last_text_row - 1));
  for (int16_t i = 0; i < prompt_row_cells; ++i) put_char(' ');
}

void refuse_new_program(int16_t message, int16_t status) {
  blank_prompt_row();
  show_text(message);
  new_program_status = status;
}

void put_o_into_input_line() {
  clear_input_line();
  input_line[0] = 'O';
  input_line_length = 1;
}

// At least one character must follow the 'O', so the lone 'O' put in by put_o_into_input_line does
// not count as a name.
bool input_names_a_program() { return input_line_length > 1 && input_line[0] == 'O'; }

int16_t on_new_program_key() {
  const int16_t key = get_pending_edit_key();
  if (key == KWRITE) {
    create_program_from_input();
    return -1;
  }
  if (key == KUNDO) {
    // While the help window is shown UNDO is not taken here, so the prompt and its text stay.
    if (editor_help_shown()) return 0;
    end_edit_prompt(0);
    clear_input_line();
    return -1;
  }
  // The refusal blanked the prompt row, so the prompt is drawn again when the next key is looked
  // at.
  if (new_program_status == 1) show_edit_prompt(1, get_input_prompt_text(INPUT_PROMPT_O_CODE));
  return 0;
}

int16_t on_duplicate_number_key() {
  const int16_t key = get_pending_edit_key();
  if (key == KUNDO) {
    end_edit_prompt(0);
    clear_input_line();
    return -1;
  }
  if (key == KWRITE) {
    end_edit_prompt(0);
    duplicate_tail_program();
    return -1;
  }
  // The length includes the leading 'O'. With O1234 (length 5) a fifth digit still gets 0; with
  // O12345 (length 6) a further one gets 1, as do unwanted characters.
  if (key >= '0' && key <= '9') return input_line_length <= 5 ? 0 : 1;
  if (printable(key)) return 1;
  // Gives 1 once only the 'O' is left and 0 while something follows it.
  if (key == KCANCEL) return input_line_length < 2 ? 1 : 0;
  return 0;
}

}  // namespace

bool create_program_from_input() {
  // The tests run from the typed number to the room left, and the first that fails decides the
  // message. Number faults give status 1, since another number could pass; full memory or a full
  // directory give -1, since no number would help.
  const int32_t number = parse_program_number_input();
  if (number < 0) {
    refuse_new_program(MESSAGE_BAD_NAME, 1);
  } else if (macro_programs_locked(number)) {
    refuse_new_program(MESSAGE_MACRO_LOCKED, 1);
  } else if (find_program_by_number(number, 0) >= 0) {
    refuse_new_program(MESSAGE_PROG_EXISTS, 1);
  } else if (program_memory_size - memory_used_end < 100) {
    refuse_new_program(MESSAGE_MEMORY_FULL, -1);
  } else if (program_count >= 501) {
    refuse_new_program(MESSAGE_DIR_FULL, -1);
  }
  if (new_program_status == 0) {
    blank_prompt_row();
    if (select_program_command(1) < 0) {
      new_program_status = -1;
    } else {
      // The editor follows the selection made by select_program_command: the new program becomes
      // the edited one, with position, first screen line and cursor all at its start.
      tail_program = selected_program;
      edit_position = program_offsets[tail_program];
      screen_line_offsets[0] = edit_position;
      cursor_line = cursor_word = cursor_char = 0;
      // Both panes' titles name the new program.
      request_edit_redraw(0);
      end_edit_prompt(0);
    }
  }
  // Setting the status back to 0 also makes the result true. True therefore means that nothing
  // more is to be asked, not that a program was created.
  if (new_program_status == -1) {
    new_program_status = 0;
    end_edit_prompt_handler();
  }
  return new_program_status == 0;
}

void create_program_command() {
  if (memory_locked()) {
    show_text(MESSAGE_MEMORY_LOCKED);
    return;
  }
  show_edit_prompt(1, get_input_prompt_text(INPUT_PROMPT_O_CODE));
  // A name already typed is used without asking. The prompt goes on only after a refusal with
  // status 1, and then the input line starts again with just the 'O'.
  if (input_names_a_program() && create_program_from_input()) return;
  put_o_into_input_line();
  set_edit_prompt_handler(on_new_program_key);
}

// --- the other commands of the PROGRAM and HELP menus ---

void duplicate_program_command() {
  if (memory_locked()) {
    show_text(MESSAGE_MEMORY_LOCKED);
    return;
  }
  // With a name such as O1234 already in the input line the copy is made at once; otherwise the
  // number is asked for and on_duplicate_number_key makes it.
  if (input_names_a_program()) {
    duplicate_tail_program();
    return;
  }
  show_edit_prompt(1, get_input_prompt_text(INPUT_PROMPT_NEW_NUMBER));
  put_o_into_input_line();
  set_edit_prompt_handler(on_duplicate_number_key);
}

void swap_programs_command() { swap_edit_panes(); }

void switch_side_command() {
  enter_edit_mode(0);
  request_edit_redraw(0);
}

// The argument 1 also puts the item's name into the frame title, which the help that follows the
// menus leaves alone.
void how_to_use_editor_command() { open_editor_help(1); }

// --- frame title ---

void set_frame_title_from_menu() {
  // The menu selection counts only on the edit display; elsewhere the title is that of SELECT FROM
  // LIST.
  const int16_t id = current_display == DISPLAY_EDIT ? current_menu_item_id() : ITEM_SELECT_FROM_LIST;
  copy_dual_text_bounded(frame_title, get_menu_item_text(id), frame_title_size);
}

void clear_frame_title() { std::memset(frame_title, 0, sizeof frame_title); }
// There is room for one title, so a second save before the restore replaces the first.
void save_frame_title() { std::memcpy(frame_title_copy, frame_title, sizeof frame_title_copy); }
void restore_frame_title() { std::memcpy(frame_title, frame_title_copy, sizeof frame_title); }

// --- screen rectangles ---

namespace {

// The character of the cell at the text cursor; the cursor moves one cell on.
uint8_t read_text_cell() {
  // Outside the text plane a blank is returned and the cursor stays put, so the caller still gets
  // one character for each cell.
  if (text_char_cursor < 0 || text_char_cursor >= text_plane_size) return ' ';
  const uint8_t ch = text_char_plane[text_char_cursor];
  ++text_char_cursor;
  // The attribute cursor moves along so that both keep pointing at the same cell.
  ++text_attr_cursor;
  return ch;
}

int32_t rect_cells(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // The right column and bottom row are not part of the rectangle: 10,5 to 20,8 is 10 * 3 = 30
  // cells. A reversed or empty rectangle counts as 0.
  const int32_t cols = x2 > x1 ? x2 - x1 : 0;
  const int32_t rows = y2 > y1 ? y2 - y1 : 0;
  return cols * rows;
}

}  // namespace

int16_t save_screen_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Sound form: the character save has a fixed size; a larger rectangle is
  // refused as the pixel save refuses it, before anything is read.
  if (rect_cells(x1, y1, x2, y2) > screen_rect_save_cells) {
    post_alarm(ALARM_SCREEN_SAVE_FAULT);
    return -1;
  }
  int32_t n = 0;
  for (int16_t row = y1; row < y2; ++row) {
    // Needed for each row, because reading runs on along the plane and not down to the rectangle's
    // next row.
    goto_text_cell(x1, row);
    for (int16_t col = x1; col < x2; ++col) screen_rect_chars[n++] = read_text_cell();
  }
  return save_overlay_rect(x1, y1, x2, y2);
}

void restore_screen_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t handle) {
  // The same test as in save_screen_rect: nothing was stored for such a rectangle. The corners
  // must be those given to the save, as the characters are stored without their positions.
  if (rect_cells(x1, y1, x2, y2) > screen_rect_save_cells) return;
  int32_t n = 0;
  for (int16_t row = y1; row < y2; ++row) {
    goto_text_cell(x1, row);
    for (int16_t col = x1; col < x2; ++col) put_char(screen_rect_chars[n++]);
  }
  restore_overlay_rect(handle);
}

// --- text helpers ---

int16_t pad_text_to_width(char* text, int16_t width) {
  if (uint8_t(text[0]) & 0x80) {
    // A negative width turns the text into an empty wide text: the mark followed by the
    // terminator.
    if (width < 0) {
      set_text_unit(text, 0, wide_text_mark);
      set_text_unit(text, 1, 0);
      return 0;
    }
    const int32_t length = get_wide_text_length(text);
    int32_t cells = get_text_cells(text);
    // Unit 0 is the mark, so the characters are units 1 to length. With 3 characters filling 6
    // cells and a width of 8, blanks go to units 4 and 5, the terminator to unit 6, and 5 is
    // returned. Cells and characters are counted apart because they can differ.
    size_t end = size_t(length) + 1;  // unit after the last character
    for (; cells < width; ++cells) set_text_unit(text, end++, u' ');
    set_text_unit(text, end, 0);
    return int16_t(end - 1);
  }
  // Text already as long as width is left unchanged, never cut. The buffer needs room for width
  // characters and the terminator; the result is the length in bytes.
  int32_t length = int32_t(std::strlen(text));
  while (length < width) text[length++] = ' ';
  text[length] = 0;
  return int16_t(length);
}

void reset_editor_menu_words() {
  // Also sets every menu's remembered item back to its first.
  for (int16_t i = 0; i < editor_menu_count; ++i) editor_menus[i] = initial_menus[i];
  editor_flags = 0;
  menu_bar_redraw = 0;
  // Menu 0 is HELP, so the bar starts there unless make_menu_item_current picks another menu
  // first.
  current_menu = 0;
  current_menu_item = 0;
  last_open_menu = 0;
  last_highlighted_item = 0;
  menu_handle_accumulator = 0;
  std::memset(prompt_defaults, 0, sizeof prompt_defaults);
  new_program_status = 0;
  std::memset(frame_title_copy, 0, sizeof frame_title_copy);
  // screen_rect_chars: kept; read only for the rectangle saved just before.
  help_first_text = MENU_TEXT_HELP_LINES;
  help_line_count = 0;
  help_top_line = 0;
  help_redraw = 0;
  help_scrolled = 0;
  help_colour = 0;
  help_colour_until = 0;
  help_saved_topic = 0;
}
