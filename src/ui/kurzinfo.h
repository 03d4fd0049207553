#pragma once

class QApplication;

namespace zelvo {

// Shows every tooltip of the application as plain text. Qt takes a tooltip that looks like
// markup for rich text, and tooltips show what documents carry: the line of an invoice as
// it was read, a supplier's or an item's name, a file name. A line reading
// <img src="/dev/zero"> would otherwise make the window read that file until its memory
// runs out. Item views' tooltips (their ToolTipRole) and widgets' own alike; installed once,
// on the application.
void kurzinfos_als_reiner_text(QApplication& app);

} // namespace zelvo
