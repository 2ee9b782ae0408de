// The source-line display of messages: in the default display mode (no -E)
// a numbered message shows the offending source line once, then a line with
// a caret under the current token and the message text.
#pragma once

#include <cstdio>

namespace syn {

struct Syn;

// Installs the display for the run when the display mode is 0.
void display_install(Syn &s);
// Shows the current source line on the error output, once per line.
void show_source_line(Syn &s);

}  // namespace syn
