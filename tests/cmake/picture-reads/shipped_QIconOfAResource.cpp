/*
 * Makes an icon from a picture compiled into Qt's resource system.
 */
#include <QIcon>
QIcon shippedIcon() { return QIcon(QStringLiteral(":/pictures/shipped.png")); }
