// The redraw of the lathe OFFSET display's view by its selector word
// (offset_view of wear_pane.h). CNC thread.
#pragma once

// 1 the work offset entry on its selected row (its axis moved past unusable
// ones), 2 the wear pane drawn, 3 a redraw asked of the tool offsets view;
// any other view becomes 3. Nothing calls it: the OFFSET display's
// dispatcher draws each view itself.
void select_offsets_pane_redraw();
