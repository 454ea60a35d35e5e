#include <QDataStream>
#include <QImage>
#include <QTextCursor>
// Writing a picture, and handing a document pixels it holds, read none.
void write(QDataStream& stream, const QImage& image, QTextCursor& cursor)
{
    stream << image;
    cursor.insertImage(image, QStringLiteral("held"));
}
