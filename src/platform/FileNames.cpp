#include "platform/FileNames.h"

#include <QMimeDatabase>

namespace tq::platform {

QString shownName(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString fileTypeDescription(const std::string& path)
{
    // By the name alone, as the browser's list names a type: a picture's
    // bytes are read only by a decoder, never to sniff its type here.
    const QMimeDatabase mime;
    const QString name = shownName(std::string_view(path).substr(path.rfind('/') + 1));
    const QMimeType type = mime.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QString() : type.comment();
}

} // namespace tq::platform
