#include "platform/OneFileDialog.h"

#include "platform/Folders.h"
#include "platform/PathAccess.h"
#include "platform/PlainText.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform {

namespace {

struct Entry {
    std::string name;       // as the file system holds it
    bool folder = false;
    uint64_t size = 0;
    int64_t modified = 0;   // seconds since the epoch
};

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folders and the regular files of the filter in folder, read by their
// bytes: the names that are no UTF-8 are listed like the others.
std::vector<Entry> readEntries(const std::string& folder, const DialogFilter* filter)
{
    std::vector<Entry> out;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return out;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return out;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.empty() || name.front() == '.') continue;   // hidden, and "." and ".."
        // What the name leads to, as an open follows it; a name that
        // vanished meanwhile, or a link to nothing, is left out, and so is
        // anything that is neither a folder nor a file (a pipe, a device).
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, 0) != 0) continue;
        if (S_ISDIR(st.st_mode))
            out.push_back({std::string(name), true, 0, st.st_mtim.tv_sec});
        else if (S_ISREG(st.st_mode) && (!filter || matchesFilter(name, *filter)))
            out.push_back({std::string(name), false, static_cast<uint64_t>(st.st_size), st.st_mtim.tv_sec});
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        const int c = ::strcasecmp(a.name.c_str(), b.name.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

// A path without "." and ".." parts and without a trailing separator; a
// relative one is taken in the working folder.
std::string cleanPath(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p(path);
    if (!p.is_absolute()) p = std::filesystem::absolute(p, ec);
    std::string out = p.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string workingFolder()
{
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::string("/") : here.string();
}

// The list: Return on an entry opens it (a folder) or takes it (a file),
// and goes no further; left to the dialog too, the same key would also
// press the default button, which takes the name box's file a second time.
class EntryList : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || !currentIndex().isValid()) {
            QTreeView::keyPressEvent(event);
            return;
        }
        event->accept();
        emit activated(currentIndex());
    }
};

} // namespace

std::string replaceQuestionText(const std::string& name)
{
    return name + " already exists.\r\nDo you want to replace it?";
}

std::string fileNotFoundText(const std::string& name)
{
    return name + "\r\nFile not found.\r\nPlease verify the correct file name was given.";
}

// The list's rows: name, size and the time of the last change.
struct OneFileDialog::Entries : QAbstractTableModel {
    std::vector<Entry> rows;
    QIcon folderIcon;
    QIcon fileIcon;

    void reset(std::vector<Entry> fresh)
    {
        beginResetModel();
        rows = std::move(fresh);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows.size())) return {};
        const Entry& e = rows[std::size_t(index.row())];
        if (role == kNameBytesRole) return QByteArray(e.name.data(), qsizetype(e.name.size()));
        if (role == Qt::DecorationRole && index.column() == 0) return e.folder ? folderIcon : fileIcon;
        if (role == Qt::TextAlignmentRole && index.column() == 1)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
        case 0: return shownName(e.name);
        case 1:
            return e.folder ? QString()
                            : QLocale().formattedDataSize(qint64(e.size), 1, QLocale::DataSizeTraditionalFormat);
        default: return QLocale().toString(QDateTime::fromSecsSinceEpoch(e.modified), QLocale::ShortFormat);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const headers[] = {"Name", "Size", "Date Modified"};
        return section >= 0 && section < 3 ? QString::fromLatin1(headers[section]) : QVariant();
    }
};

OneFileDialog::OneFileDialog(QWidget* parent, Mode mode, const FileDialogRequest& request, std::string refusal)
    : QDialog(parent),
      mode_(mode),
      refusal_(std::move(refusal)),
      defaultExt_(request.defaultExt),
      filters_(dialogFilters(request.filter)),
      requestedFilter_(request.filterIndex),
      entries_(std::make_unique<Entries>())
{
    setWindowTitle(QString::fromStdString(request.title));
    setSizeGripEnabled(true);
    entries_->folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    entries_->fileIcon = style()->standardIcon(QStyle::SP_FileIcon);

    grid_ = new QGridLayout(this);
    lookIn_ = new QLineEdit(this);
    lookIn_->setObjectName(QStringLiteral("lookInEdit"));
    lookIn_->setReadOnly(true);
    toParent_ = new QToolButton(this);
    toParent_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    toParent_->setObjectName(QStringLiteral("toParentButton"));
    setPlainToolTip(toParent_, QStringLiteral("Parent folder"));
    list_ = new EntryList(this);
    list_->setObjectName(QStringLiteral("listView"));
    list_->setModel(entries_.get());
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMinimumSize(380, 200);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("fileNameEdit"));
    types_ = new QComboBox(this);
    types_->setObjectName(QStringLiteral("fileTypeCombo"));
    nameCaption_ = new PlainLabel(this, QStringLiteral("File name:"));
    nameCaption_->setObjectName(QStringLiteral("fileNameLabel"));
    nameCaption_->setBuddy(name_);
    typeCaption_ = new PlainLabel(this, QStringLiteral("Files of type:"));
    typeCaption_->setObjectName(QStringLiteral("fileTypeLabel"));
    typeCaption_->setBuddy(types_);
    accept_ = new QPushButton(mode == Mode::Open ? QStringLiteral("Open") : QStringLiteral("Save"), this);
    accept_->setObjectName(QStringLiteral("acceptButton"));
    accept_->setDefault(true);
    reject_ = new QPushButton(QStringLiteral("Cancel"), this);
    reject_->setObjectName(QStringLiteral("rejectButton"));
    reject_->setAutoDefault(false);

    grid_->addWidget(new PlainLabel(this, QStringLiteral("Look in:")), 0, 0);
    auto* lookInRow = new QHBoxLayout;
    lookInRow->addWidget(lookIn_, 1);
    lookInRow->addWidget(toParent_);
    grid_->addLayout(lookInRow, 0, 1, 1, 2);
    grid_->addWidget(list_, 1, 0, 1, 3);
    grid_->addWidget(nameCaption_, 2, 0);
    grid_->addWidget(name_, 2, 1);
    grid_->addWidget(accept_, 2, 2);
    grid_->addWidget(typeCaption_, 3, 0);
    grid_->addWidget(types_, 3, 1);
    grid_->addWidget(reject_, 3, 2);
    grid_->setRowStretch(1, 1);
    grid_->setColumnStretch(1, 1);

    for (const DialogFilter& f : filters_) types_->addItem(shownName(f.caption));
    if (requestedFilter_ >= 1 && requestedFilter_ <= int(filters_.size()))
        types_->setCurrentIndex(requestedFilter_ - 1);

    connect(accept_, &QPushButton::clicked, this, &OneFileDialog::accept);
    connect(reject_, &QPushButton::clicked, this, &OneFileDialog::reject);
    connect(toParent_, &QToolButton::clicked, this, [this] {
        showFolder(folder_ == "/" ? folder_ : folder_.substr(0, std::max<std::size_t>(folder_.rfind('/'), 1)));
    });
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { relist(); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { entryChanged(now.isValid() ? now.row() : -1); });
    connect(list_, &QAbstractItemView::activated, this, [this](const QModelIndex& i) { entryActivated(i.row()); });

    // A proposed name may be a path: its folder is shown, its entry picked.
    const std::string& proposed = request.fileName;
    const std::size_t slash = proposed.rfind('/');
    std::string start = request.initialDir;
    if (slash != std::string::npos)
        start = proposed.front() == '/' ? proposed.substr(0, slash + 1)
                                        : joinPath(start, proposed.substr(0, slash + 1));
    if (start.empty() || !showFolder(start)) showFolder(workingFolder());
    if (!proposed.empty()) {
        // Its bytes count while the name box shows it, listed or not (a
        // file of another type, or one not made yet).
        picked_ = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
        pickedShown_ = shownName(picked_);
        name_->setText(pickedShown_);
        const auto at = std::find_if(entries_->rows.begin(), entries_->rows.end(),
                                     [&](const Entry& e) { return !e.folder && e.name == picked_; });
        if (at != entries_->rows.end()) list_->setCurrentIndex(entries_->index(int(at - entries_->rows.begin()), 0));
    }
    name_->setFocus();
}

OneFileDialog::~OneFileDialog()
{
    // The view lets go of its model before the model goes.
    list_->setModel(nullptr);
}

void OneFileDialog::setCaptions(const QString& accept, const QString& reject, const QString& name, const QString& type)
{
    accept_->setText(accept);
    reject_->setText(reject);
    nameCaption_->setText(name);
    typeCaption_->setText(type);
}

void OneFileDialog::addSidePanel(QWidget* panel) { grid_->addWidget(panel, 0, 3, 4, 1); }

int OneFileDialog::filterIndex() const
{
    return filters_.empty() || types_->currentIndex() < 0 ? requestedFilter_ : types_->currentIndex() + 1;
}

QStringList OneFileDialog::filterCaptions() const
{
    QStringList out;
    for (int i = 0; i < types_->count(); ++i) out << types_->itemText(i);
    return out;
}

QString OneFileDialog::acceptCaption() const { return accept_->text(); }
QString OneFileDialog::typeCaption() const { return typeCaption_->text(); }

bool OneFileDialog::showFolder(const std::string& folder)
{
    const std::string clean = cleanPath(folder);
    if (!isFolder(clean)) return false;
    // A name picked in another folder names nothing here.
    if (clean != folder_) {
        picked_.clear();
        pickedShown_.clear();
    }
    folder_ = clean;
    lookIn_->setText(shownName(folder_));
    toParent_->setEnabled(folder_ != "/");
    relist();
    return true;
}

void OneFileDialog::relist()
{
    const int type = types_->currentIndex();
    const DialogFilter* filter = type >= 0 && type < int(filters_.size()) ? &filters_[std::size_t(type)] : nullptr;
    entries_->reset(readEntries(folder_, filter));
    // The file picked stays picked while the type still lists it.
    if (picked_.empty()) return;
    const auto at = std::find_if(entries_->rows.begin(), entries_->rows.end(),
                                 [&](const Entry& e) { return !e.folder && e.name == picked_; });
    if (at != entries_->rows.end() && name_->text() == pickedShown_)
        list_->setCurrentIndex(entries_->index(int(at - entries_->rows.begin()), 0));
}

void OneFileDialog::entryChanged(int row)
{
    if (row < 0 || row >= int(entries_->rows.size())) return;
    const Entry& e = entries_->rows[std::size_t(row)];
    const std::string path = joinPath(folder_, e.name);
    if (!e.folder) {
        picked_ = e.name;
        pickedShown_ = shownName(e.name);
        name_->setText(pickedShown_);
    }
    emit currentChanged(path);
}

void OneFileDialog::entryActivated(int row)
{
    if (row < 0 || row >= int(entries_->rows.size())) return;
    const Entry& e = entries_->rows[std::size_t(row)];
    if (e.folder) {
        showFolder(joinPath(folder_, e.name));
        return;
    }
    take(joinPath(folder_, e.name), false);
}

std::string OneFileDialog::pathNamed(const QString& typed) const
{
    if (typed.isEmpty()) return {};
    if (!picked_.empty() && typed == pickedShown_) return joinPath(folder_, picked_);
    std::string bytes = typed.toUtf8().toStdString();
    if (bytes == "~" || bytes.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        if (home && *home) bytes = home + bytes.substr(1);
    }
    return cleanPath(bytes.front() == '/' ? bytes : joinPath(folder_, bytes));
}

void OneFileDialog::accept()
{
    const QString text = name_->text();
    if (text.isEmpty()) {
        // Return with no name opens the folder picked in the list.
        const QModelIndex current = list_->currentIndex();
        if (current.isValid() && entries_->rows[std::size_t(current.row())].folder) entryActivated(current.row());
        return;
    }
    if (!picked_.empty() && text == pickedShown_) {
        take(joinPath(folder_, picked_), false);
        return;
    }
    QStringList names;
    if (!text.contains(QLatin1Char('"'))) {
        names << text;
    } else {
        // Each name between a pair of quotes; what lies between the pairs
        // separates them.
        const QStringList parts = text.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < parts.size(); i += 2) names << parts[i];
    }
    if (names.size() > 1) {
        MsgBox(refusal_, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    if (names.isEmpty() || names.first().isEmpty()) return;
    take(pathNamed(names.first()), true);
}

void OneFileDialog::take(std::string path, bool typed)
{
    if (isFolder(path)) {
        if (showFolder(path)) name_->clear();
        return;
    }
    const std::size_t nameAt = path.rfind('/') + 1;
    if (typed && !defaultExt_.empty() && path.find('.', nameAt) == std::string::npos) path += "." + defaultExt_;
    struct stat st {};
    const bool there = ::stat(path.c_str(), &st) == 0;
    const std::string shown = shownName(std::string_view(path).substr(nameAt)).toStdString();
    if (mode_ == Mode::Open && !there) {
        // A file behind a folder the user may not search is not missing.
        const std::string denied = permissionRefusalText(path);
        MsgBox(denied.empty() ? fileNotFoundText(shown) : denied, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    if (mode_ == Mode::Save && confirmOverwrite_ && there && !S_ISDIR(st.st_mode) &&
        MsgBox(replaceQuestionText(shown), MsgButtons::YesNo, MsgIcon::Exclamation) != MsgResult::Yes)
        return;
    chosen_ = std::move(path);
    QDialog::accept();
}

} // namespace tq::platform
