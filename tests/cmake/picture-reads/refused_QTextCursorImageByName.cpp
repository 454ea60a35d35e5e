/*
 * Inserts an image at the cursor by its name, for the document to resolve.
 */
#include <QTextCursor>
void insert(QTextCursor& cursor, const QString& name) { cursor.insertImage(name); }
