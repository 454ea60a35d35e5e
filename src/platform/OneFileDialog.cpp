#include "platform/OneFileDialog.h"

#include "platform/Ports.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <utility>

namespace tq::platform {
namespace {

// How many names the dialog reads from its name box: the text as one name,
// or, when it holds quotes, each name between a pair of them.
qsizetype typedNameCount(const QString& text)
{
    if (!text.contains(QLatin1Char('"'))) return text.isEmpty() ? 0 : 1;
    return text.split(QLatin1Char('"')).size() / 2;
}

} // namespace

std::string replaceQuestionText(const std::string& name)
{
    return name + " already exists.\r\nDo you want to replace it?";
}

std::string fileNotFoundText(const std::string& name)
{
    return name + "\r\nFile not found.\r\nPlease verify the correct file name was given.";
}

OneFileDialog::OneFileDialog(QWidget* parent, const QString& caption, const QString& folder, std::string refusal)
    : QFileDialog(parent, caption, folder), refusal_(std::move(refusal))
{
    // Qt asks before a replace in a box of its own: the question is ours.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    // Renaming, deleting and making folders in the dialog speak through
    // Qt's boxes, and nothing the program does needs them.
    setOption(QFileDialog::ReadOnly, true);
    QStringList there;
    for (const QString& folderWas : history())
        if (QDir(folderWas).exists()) there << folderWas;
    setHistory(there);
}

void OneFileDialog::accept()
{
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QStringList files = selectedFiles();
    if ((name && typedNameCount(name->text()) > 1) || files.size() > 1) {
        MsgBox(refusal_, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    if (!files.isEmpty()) {
        const QFileInfo chosen(files.first());
        const std::string shown = chosen.fileName().toStdString();
        if (fileMode() == QFileDialog::ExistingFile && !chosen.exists()) {
            MsgBox(fileNotFoundText(shown), MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        if (acceptMode() == QFileDialog::AcceptSave && confirmOverwrite_ && chosen.exists() && !chosen.isDir() &&
            MsgBox(replaceQuestionText(shown), MsgButtons::YesNo, MsgIcon::Exclamation) != MsgResult::Yes)
            return;
    }
    QFileDialog::accept();
}

} // namespace tq::platform
