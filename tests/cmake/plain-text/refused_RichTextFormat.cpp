#include "platform/PlainText.h"
// A plain label turned back to the automatic format.
void showAsMarkup(tq::platform::PlainLabel& label) { label.setTextFormat(Qt::AutoText); }
