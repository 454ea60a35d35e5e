#include "platform/FileNames.h"

#include <QFile>
#include <QMimeDatabase>

#include <fcntl.h>
#include <unistd.h>

namespace tq::platform {

QString shownName(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString fileTypeDescription(const std::string& path)
{
    const QMimeDatabase mime;
    const QString name = shownName(std::string_view(path).substr(path.rfind('/') + 1));
    QFile file;
    // Opened without waiting: a pipe would otherwise hold the open until a
    // writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) ::close(fd);
    const QMimeType type = file.isOpen() ? mime.mimeTypeForFileNameAndData(name, &file)
                                         : mime.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.comment();
}

} // namespace tq::platform
