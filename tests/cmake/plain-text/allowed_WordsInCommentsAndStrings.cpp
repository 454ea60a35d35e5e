#include <QString>
// Comments and strings may name setToolTip, and so may
/* a block comment
   over lines: Qt::ToolTipRole, setWhatsThis */
QString word() { return QStringLiteral("setToolTip(ToolTipRole) \" WhatsThisRole"); }
char quote() { return '"'; } // setToolTip
