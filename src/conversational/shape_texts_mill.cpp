// The shape creator's texts by the MILL's screen-text numbers. MILL.
#include "conversational/shape_creator.h"
#include "screen/lang_texts.h"

// Maps the common text ids to the mill's text numbers and serves the help lines from one
// consecutive run of texts. It is the mill's counterpart of the lathe's mapping, with the same two
// function signatures, so an id added for shared code needs a case in both.
const char* shape_text(shape_text_id id) {
  switch (id) {
    case SHT_TITLE: return get_screen_text(562);
    case SHT_EMPTY: return get_screen_text(550);
    case SHT_JOG_STEP: return get_screen_text(551);
    case SHT_COL_TYPE: return get_screen_text(553);
    case SHT_COL_X: return get_screen_text(554);
    case SHT_COL_Y: return get_screen_text(555);
    case SHT_COL_ANGLE: return get_screen_text(557);
    case SHT_COL_CHAMFER: return get_screen_text(559);
    case SHT_COL_RADIUS: return get_screen_text(558);
    case SHT_TYPE_START: return get_screen_text(640);
    case SHT_TYPE_FEED: return get_screen_text(641);
    case SHT_TYPE_CW: return get_screen_text(642);
    case SHT_TYPE_CCW: return get_screen_text(643);
    case SHT_TYPE_NONE: return get_screen_text(644);
    case SHT_HINT_START_LABEL: return get_screen_text(648);
    case SHT_HINT_TYPE: return get_screen_text(650);
    case SHT_HINT_START_X: return get_screen_text(651);
    case SHT_HINT_X: return get_screen_text(653);
    case SHT_HINT_START_Y: return get_screen_text(654);
    case SHT_HINT_Y: return get_screen_text(656);
    case SHT_HINT_NOT_USED: return get_screen_text(657);
    case SHT_HINT_ARC: return get_screen_text(658);
    case SHT_HINT_RADIUS: return get_screen_text(659);
    case SHT_HINT_CHAMFER: return get_screen_text(660);
    case SHT_HINT_COMMIT: return get_screen_text(661);
    case SHT_HINT_ZOOM: return get_screen_text(662);
    case SHT_LEGEND_SAVE: return get_screen_text(635);
    case SHT_LEGEND_EXIT: return get_screen_text(636);
    case SHT_LEGEND_ZOOM_ON: return get_screen_text(638);
    case SHT_LEGEND_ZOOM_OFF: return get_screen_text(637);
    case SHT_LINE_TOO_SMALL: return get_screen_text(717);
    case SHT_ERROR: return get_screen_text(718);
    // The two delta labels are fixed strings here, so they stay the same in every language.
    case SHT_DELTA_X: return "Delta X:";
    case SHT_DELTA_Y: return "Delta Y:";
    // The rapid ids, which the lathe maps, have no case here and end up as an empty string.
    default: return "";
  }
}

// Entry 0 is text 663, right after the zoom hint. Entries must stay below 54, since 663 + 54 is
// 717, the SHT_LINE_TOO_SMALL text.
const char* shape_help_text(int16_t entry) { return get_screen_text(int16_t(663 + entry)); }
