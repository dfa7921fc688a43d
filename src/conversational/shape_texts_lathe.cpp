// The shape creator's texts by the LATHE's screen-text numbers (its profile
// creator). LATHE.
#include "conversational/shape_creator.h"
#include "screen/lang_texts.h"

// Maps the common text ids to the lathe's text numbers, so that shared code such as clear_shape's
// callers can ask for a text without knowing the machine. The mill has its own definitions of the
// same two functions, so a program can link only one of the pair. The language tables behind the
// numbers are read at each call.
const char* shape_text(shape_text_id id) {
  switch (id) {
    case SHT_TITLE: return get_screen_text(104);
    case SHT_EMPTY: return get_screen_text(94);
    case SHT_JOG_STEP: return get_screen_text(95);
    case SHT_COL_TYPE: return get_screen_text(97);
    case SHT_COL_X: return get_screen_text(98);
    case SHT_COL_Y: return get_screen_text(99);
    case SHT_COL_ANGLE: return get_screen_text(100);
    // The chamfer heading has the higher number of the two although it is listed first; the
    // numbers do not follow the id order.
    case SHT_COL_CHAMFER: return get_screen_text(102);
    case SHT_COL_RADIUS: return get_screen_text(101);
    case SHT_TYPE_START: return get_screen_text(158);
    case SHT_TYPE_FEED: return get_screen_text(159);
    case SHT_TYPE_CW: return get_screen_text(160);
    case SHT_TYPE_CCW: return get_screen_text(161);
    case SHT_TYPE_NONE: return get_screen_text(162);
    case SHT_HINT_START_LABEL: return get_screen_text(166);
    case SHT_HINT_TYPE: return get_screen_text(167);
    case SHT_HINT_START_X: return get_screen_text(169);
    case SHT_HINT_X: return get_screen_text(170);
    case SHT_HINT_START_Y: return get_screen_text(172);
    case SHT_HINT_Y: return get_screen_text(173);
    case SHT_HINT_NOT_USED: return get_screen_text(174);
    case SHT_HINT_ARC: return get_screen_text(175);
    case SHT_HINT_RADIUS: return get_screen_text(177);
    case SHT_HINT_CHAMFER: return get_screen_text(176);
    case SHT_HINT_COMMIT: return get_screen_text(179);
    case SHT_HINT_ZOOM: return get_screen_text(180);
    case SHT_LEGEND_SAVE: return get_screen_text(153);
    case SHT_LEGEND_EXIT: return get_screen_text(154);
    case SHT_LEGEND_ZOOM_ON: return get_screen_text(156);
    case SHT_LEGEND_ZOOM_OFF: return get_screen_text(155);
    case SHT_LINE_TOO_SMALL: return get_screen_text(235);
    case SHT_ERROR: return get_screen_text(236);
    case SHT_DELTA_X: return get_screen_text(163);
    case SHT_DELTA_Y: return get_screen_text(164);
    case SHT_TYPE_RAPID: return get_screen_text(157);
    // The rapid row's hints come from the label texts, a separate numbering from the screen texts
    // above.
    case SHT_HINT_RAPID_LABEL: return get_label_text(674);
    case SHT_HINT_RAPID_X: return get_label_text(695);
    case SHT_HINT_RAPID_Z: return get_label_text(696);
    // An id without a text gives an empty string, never null, so callers can print it directly.
    default: return "";
  }
}

// Entry 0 is text 181. Entries must stay below 54, since 181 + 54 is 235, the SHT_LINE_TOO_SMALL
// text.
const char* shape_help_text(int16_t entry) { return get_screen_text(int16_t(181 + entry)); }
