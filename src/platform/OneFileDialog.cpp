#include "platform/OneFileDialog.h"

#include "platform/FolderSortFilter.h"
#include "platform/Folders.h"
#include "platform/NameCompletion.h"
#include "platform/NewFolder.h"
#include "platform/PathAccess.h"
#include "platform/Places.h"
#include "platform/PlainText.h"
#include "platform/PlatformContext.h"

#include <QAbstractItemView>
#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform {

namespace {

// The role of a place's and a "Look in" entry's path, as bytes.
constexpr int kPathBytesRole = kNameBytesRole + 1;

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why folder cannot be listed: the system's reason, or 0 when it can.
int folderError(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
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

// Text typed as a path, as bytes: "~" is the home folder, as a shell reads
// it, and a relative path is taken in folder.
std::string typedPath(const QString& typed, const std::string& folder)
{
    std::string bytes = typed.toUtf8().toStdString();
    if (bytes == "~" || bytes.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        if (home && *home) bytes = home + bytes.substr(1);
    }
    return cleanPath(bytes.front() == '/' ? bytes : joinPath(folder, bytes));
}

QByteArray bytesOf(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// The list: Return on an entry opens it (a folder) or takes it (a file),
// and goes no further; left to the dialog too, the same key would also
// press the default button, which takes the name box's file a second time.
// Backspace goes to the parent folder, as in the desktop's file managers.
// Its size leaves the names room beside the other columns, which have
// widths of their own: at least `least` pixels, and at first `wanted`.
class EntryList : public QTreeView {
public:
    EntryList(QWidget* parent, std::function<void()> up) : QTreeView(parent), up_(std::move(up)) {}

    void setNameRoom(int least, int wanted)
    {
        least_ = least;
        wanted_ = wanted;
        updateGeometry();
    }
    QSize sizeHint() const override { return {widthWithNames(wanted_), QTreeView::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {widthWithNames(least_), QTreeView::minimumSizeHint().height()}; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) {
            event->accept();
            up_();
            return;
        }
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || !currentIndex().isValid()) {
            QTreeView::keyPressEvent(event);
            return;
        }
        event->accept();
        emit activated(currentIndex());
    }

private:
    int widthWithNames(int names) const
    {
        int width = names + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
        for (int column = FolderModel::Name + 1; column < FolderModel::ColumnCount; ++column)
            width += header()->sectionSize(column);
        return width;
    }

    std::function<void()> up_;
    int least_ = 0;
    int wanted_ = 0;
};

// The name box: Return takes what it names, once. The completion's list,
// when it is up, hands its Return to the box directly (after the name
// picked in it is in the box), where no event filter sees it and the
// dialog's default button would not: so the box acts on the key itself,
// and keeps it from the default button, which would act a second time.
class NameBox : public QLineEdit {
public:
    NameBox(QWidget* parent, std::function<void()> entered) : QLineEdit(parent), entered_(std::move(entered)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        event->accept();
        entered_();
    }

private:
    std::function<void()> entered_;
};

// Return in "Look in" goes to the path typed there, and goes no further:
// the dialog's default button would take the name box's file too. It
// watches the box, not its line edit: the edit hands its focus to the box,
// so the keys a user types reach the box, which passes them on to the edit
// by a call no event filter sees.
class ReturnTaker : public QObject {
public:
    ReturnTaker(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                action_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

// The name of a new folder, asked as the desktop's dialogs ask it.
class NewFolderPrompt : public QDialog {
public:
    explicit NewFolderPrompt(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("newFolderPrompt"));
        setWindowTitle(QStringLiteral("New Folder"));
        auto* layout = new QVBoxLayout(this);
        name = new QLineEdit(QStringLiteral("New Folder"), this);
        name->setObjectName(QStringLiteral("newFolderName"));
        name->selectAll();
        auto* caption = new PlainLabel(this, QStringLiteral("Name of the new folder:"));
        caption->setBuddy(name);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole)->setDefault(true);
        buttons->addButton(QDialogButtonBox::Cancel);
        layout->addWidget(caption);
        layout->addWidget(name);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QLineEdit* name = nullptr;
};

QToolButton* toolButton(QWidget* parent, QStyle::StandardPixmap icon, const char* name, const char* tip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setObjectName(QString::fromLatin1(name));
    setPlainToolTip(b, QString::fromLatin1(tip));
    return b;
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

std::string missingFolderText(const std::string& folder)
{
    return folder + "\r\nThis folder does not exist. Make it with the New Folder button first.";
}

std::string folderNotShownText(const std::string& folder, const std::string& reason)
{
    return folder + "\r\nThis folder cannot be shown: " + reason + ".";
}

OneFileDialog::OneFileDialog(QWidget* parent, Mode mode, const FileDialogRequest& request, std::string refusal)
    : QDialog(parent),
      mode_(mode),
      refusal_(std::move(refusal)),
      defaultExt_(request.defaultExt),
      typeExtension_(request.typeExtension),
      filters_(dialogFilters(request.filter)),
      requestedFilter_(request.filterIndex),
      folders_(std::make_unique<FolderModel>()),
      sorted_(std::make_unique<FolderSortFilter>()),
      places_(std::make_unique<QStandardItemModel>())
{
    const QString title = QString::fromStdString(request.title);
    setWindowTitle(!title.isEmpty() ? title : mode == Mode::Open ? QStringLiteral("Open") : QStringLiteral("Save As"));
    setSizeGripEnabled(true);
    folders_->setIcons(style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon));
    sorted_->setFolderModel(folders_.get());
    completion_ = std::make_unique<NameCompletion>(sorted_.get());

    grid_ = new QGridLayout(this);
    lookIn_ = new QComboBox(this);
    lookIn_->setObjectName(QStringLiteral("lookInCombo"));
    lookIn_->setEditable(true);
    lookIn_->setInsertPolicy(QComboBox::NoInsert);
    lookIn_->lineEdit()->setObjectName(QStringLiteral("lookInEdit"));
    lookIn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lookIn_->setMinimumContentsLength(20);
    back_ = toolButton(this, QStyle::SP_ArrowBack, "backButton", "Back (Alt+Left)");
    forward_ = toolButton(this, QStyle::SP_ArrowForward, "forwardButton", "Forward (Alt+Right)");
    toParent_ = toolButton(this, QStyle::SP_FileDialogToParent, "toParentButton", "Parent folder (Alt+Up)");
    newFolder_ = toolButton(this, QStyle::SP_FileDialogNewFolder, "newFolderButton", "New folder");

    placesView_ = new QListView(this);
    placesView_->setObjectName(QStringLiteral("placesView"));
    placesView_->setModel(places_.get());
    placesView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    placesView_->setTextElideMode(Qt::ElideMiddle);
    placesView_->setUniformItemSizes(true);

    list_ = new EntryList(this, [this] { goUp(); });
    list_->setObjectName(QStringLiteral("listView"));
    list_->setModel(sorted_.get());
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMinimumHeight(200);
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSectionResizeMode(FolderModel::Name, QHeaderView::Stretch);
    // Sized once, not to their contents: measuring every row of a large
    // folder at each batch would hold the window.
    const int digitWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    header->resizeSection(FolderModel::Size, digitWidth * 10);
    header->resizeSection(FolderModel::Type, digitWidth * 16);
    header->resizeSection(FolderModel::Modified, digitWidth * 18);
    header->setSortIndicator(FolderModel::Name, Qt::AscendingOrder);
    list_->setSortingEnabled(true);
    static_cast<EntryList*>(list_)->setNameRoom(digitWidth * 14, digitWidth * 36);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("placesSplitter"));
    split->addWidget(placesView_);
    split->addWidget(list_);
    split->setStretchFactor(1, 1);
    split->setSizes({digitWidth * 18, digitWidth * 60});
    split->setChildrenCollapsible(false);

    name_ = new NameBox(this, [this] { accept(); });
    name_->setObjectName(QStringLiteral("fileNameEdit"));
    completion_->setWidget(name_);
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

    auto* lookInCaption = new PlainLabel(this, QStringLiteral("Look in:"));
    lookInCaption->setBuddy(lookIn_);
    grid_->addWidget(lookInCaption, 0, 0);
    auto* lookInRow = new QHBoxLayout;
    lookInRow->addWidget(lookIn_, 1);
    for (QToolButton* b : {back_, forward_, toParent_, newFolder_}) lookInRow->addWidget(b);
    grid_->addLayout(lookInRow, 0, 1, 1, 2);
    grid_->addWidget(split, 1, 0, 1, 3);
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
    typeChosen();

    connect(accept_, &QPushButton::clicked, this, &OneFileDialog::accept);
    connect(reject_, &QPushButton::clicked, this, &OneFileDialog::reject);
    connect(back_, &QToolButton::clicked, this, &OneFileDialog::goBack);
    connect(forward_, &QToolButton::clicked, this, &OneFileDialog::goForward);
    connect(toParent_, &QToolButton::clicked, this, &OneFileDialog::goUp);
    connect(newFolder_, &QToolButton::clicked, this, &OneFileDialog::makeFolder);
    // The keys of the desktop's dialogs and file managers, wherever the
    // focus is in the dialog.
    const struct {
        QKeyCombination keys;
        void (OneFileDialog::*go)();
    } keys[] = {
        {Qt::ALT | Qt::Key_Up, &OneFileDialog::goUp},
        {Qt::ALT | Qt::Key_Left, &OneFileDialog::goBack},
        {Qt::ALT | Qt::Key_Right, &OneFileDialog::goForward},
    };
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(QKeySequence(k.keys), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, k.go);
    }
    // Hidden files, as the desktop's dialogs show them: Ctrl+H, or the
    // list's menu.
    auto* hidden = new QAction(QStringLiteral("Show Hidden Files"), this);
    hidden->setObjectName(QStringLiteral("showHiddenAction"));
    hidden->setCheckable(true);
    hidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    hidden->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(hidden);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    list_->addAction(hidden);
    connect(hidden, &QAction::toggled, this, &OneFileDialog::showHidden);
    hidden->setChecked(platformContext().dialogShowsHidden);
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { typeChosen(); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { entryChanged(now); });
    connect(list_, &QAbstractItemView::activated, this, [this](const QModelIndex& i) { entryActivated(i); });
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { nameEdited(text); });
    connect(completion_.get(), &NameCompletion::completed, this, [this](const QString& text, const std::string& path) {
        pickedPath_ = path;
        pickedShown_ = text;
        name_->setText(text);
        // A folder completed goes on: its own names are offered next.
        if (text.endsWith(QLatin1Char('/'))) completion_->typed(text, folder_);
    });
    connect(sorted_.get(), &QAbstractItemModel::rowsInserted, this, [this] { pickProposed(); });
    lookIn_->installEventFilter(new ReturnTaker(this, [this] { lookInTyped(); }));
    connect(lookIn_, &QComboBox::activated, this, [this](int i) {
        const QByteArray path = lookIn_->itemData(i, kPathBytesRole).toByteArray();
        if (!path.isEmpty()) goTo(path.toStdString(), true, true);
    });
    const auto toPlace = [this](const QModelIndex& i) {
        const QByteArray path = i.data(kPathBytesRole).toByteArray();
        if (!path.isEmpty()) goTo(path.toStdString(), true, true);
    };
    connect(placesView_, &QAbstractItemView::clicked, this, toPlace);
    connect(placesView_, &QAbstractItemView::activated, this, toPlace);

    // A proposed name may be a path: its folder is shown, its entry picked.
    const std::string& proposed = request.fileName;
    const std::size_t slash = proposed.rfind('/');
    std::string start = request.initialDir;
    if (slash != std::string::npos)
        start = proposed.front() == '/' ? proposed.substr(0, slash + 1)
                                        : joinPath(start, proposed.substr(0, slash + 1));
    if (start.empty() || !showFolder(start)) showFolder(workingFolder());
    rememberFolder(platformContext().dialogRecentFolders, folder_);
    fillLookIn();
    fillPlaces();
    if (!proposed.empty()) {
        // Its bytes count while the name box shows it, listed or not (a
        // file of another type, or one not made yet).
        const std::string name = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
        pickedPath_ = joinPath(folder_, name);
        pickedShown_ = shownName(name);
        name_->setText(pickedShown_);
        pickPending_ = true;
        pickProposed();
    }
    name_->setFocus();
}

OneFileDialog::~OneFileDialog()
{
    // Hidden while its parts are there: a dialog ended while it is up
    // moves the focus as it hides, and "Look in" acts on losing it (its
    // text names one of its entries), which would go to a folder through
    // parts gone already.
    hide();
    // The views let go of their models before the models go.
    list_->setModel(nullptr);
    placesView_->setModel(nullptr);
}

void OneFileDialog::hideEvent(QHideEvent* event)
{
    // The completion's list is a window of its own: it goes with the dialog.
    completion_->completer()->popup()->hide();
    QDialog::hideEvent(event);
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

bool OneFileDialog::listingDone() const { return folders_->listingDone(); }

bool OneFileDialog::showFolder(const std::string& folder) { return goTo(folder, true, false); }

bool OneFileDialog::goTo(const std::string& folder, bool record, bool tell)
{
    const std::string clean = cleanPath(folder);
    if (const int error = folderError(clean); error != 0) {
        if (tell)
            MsgBox(folderNotShownText(shownName(clean).toStdString(), std::generic_category().message(error)),
                   MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    // A name picked in another folder names nothing here.
    if (clean != folder_) {
        pickedPath_.clear();
        pickedShown_.clear();
        pickPending_ = false;
    }
    folder_ = clean;
    folders_->setFolder(folder_);
    if (record) history_.visit(folder_);
    // The folders gone through are offered again in "Look in".
    addToLookIn(folder_);
    lookIn_->setEditText(shownName(folder_));
    updateButtons();
    return true;
}

void OneFileDialog::updateButtons()
{
    toParent_->setEnabled(folder_ != "/");
    back_->setEnabled(!history_.backTarget().empty());
    forward_->setEnabled(!history_.forwardTarget().empty());
}

void OneFileDialog::goUp()
{
    if (folder_ != "/") goTo(parentFolder(folder_), true, true);
}

void OneFileDialog::goBack()
{
    const std::string target = history_.backTarget();
    if (!target.empty() && goTo(target, false, true)) history_.stepBack();
    updateButtons();
}

void OneFileDialog::goForward()
{
    const std::string target = history_.forwardTarget();
    if (!target.empty() && goTo(target, false, true)) history_.stepForward();
    updateButtons();
}

void OneFileDialog::makeFolder()
{
    NewFolderPrompt prompt(this);
    if (prompt.exec() != QDialog::Accepted) return;
    const std::string name = prompt.name->text().toUtf8().toStdString();
    const NewFolder made = makeNewFolder(folder_, name);
    if (!made.refusal.empty()) {
        MsgBox(made.refusal, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    // Shown at once, picked, whatever the watch reports later.
    folders_->refresh(name);
    const QModelIndex at = sorted_->mapFromSource(folders_->index(folders_->rowOf(name), 0));
    if (at.isValid()) {
        list_->setCurrentIndex(at);
        list_->scrollTo(at);
    }
}

void OneFileDialog::showHidden(bool show)
{
    platformContext().dialogShowsHidden = show;
    sorted_->setShowHidden(show);
    completion_->setShowHidden(show);
}

void OneFileDialog::fillLookIn()
{
    const QSignalBlocker quiet(lookIn_);
    lookIn_->clear();
    for (const std::string& f : platformContext().dialogRecentFolders) addToLookIn(f);
    lookIn_->setCurrentIndex(-1);
    lookIn_->setEditText(shownName(folder_));
}

void OneFileDialog::addToLookIn(const std::string& folder)
{
    if (lookIn_->findData(bytesOf(folder), kPathBytesRole) >= 0) return;
    lookIn_->addItem(style()->standardIcon(QStyle::SP_DirIcon), shownName(folder));
    lookIn_->setItemData(lookIn_->count() - 1, bytesOf(folder), kPathBytesRole);
}

void OneFileDialog::fillPlaces()
{
    places_->clear();
    for (const Place& p : places(placeSources(platformContext().dialogRecentFolders))) {
        QStyle::StandardPixmap icon = QStyle::SP_DirIcon;
        switch (p.kind) {
        case Place::Kind::Home: icon = QStyle::SP_DirHomeIcon; break;
        case Place::Kind::Root: icon = QStyle::SP_ComputerIcon; break;
        case Place::Kind::Volume: icon = QStyle::SP_DriveHDIcon; break;
        case Place::Kind::Bookmark: icon = QStyle::SP_DirLinkIcon; break;
        default: break;
        }
        auto* item = new QStandardItem(style()->standardIcon(icon), shownName(p.label));
        item->setData(bytesOf(p.path), kPathBytesRole);
        item->setEditable(false);
        places_->appendRow(item);
    }
}

void OneFileDialog::typeChosen()
{
    const int i = types_->currentIndex();
    std::optional<DialogFilter> type;
    if (i >= 0 && i < int(filters_.size())) type = filters_[std::size_t(i)];
    // A type chosen takes the place of a wildcard typed.
    if (!sorted_->typedPatterns().empty()) {
        sorted_->setTypedPatterns({});
        if (!typedPatterns(name_->text().toStdString()).empty()) name_->clear();
    }
    sorted_->setType(type);
    completion_->setType(type);
}

void OneFileDialog::nameEdited(const QString& text)
{
    // A wildcard filters the folder shown as it is typed; one typed after
    // a path is taken on Return, when that folder is shown.
    const std::string bytes = text.toUtf8().toStdString();
    sorted_->setTypedPatterns(text.contains(QLatin1Char('/')) ? std::vector<std::string>() : typedPatterns(bytes));
    completion_->typed(text, folder_);
}

void OneFileDialog::lookInTyped()
{
    const QString text = lookIn_->currentText();
    if (text.isEmpty() || text == shownName(folder_)) return;
    // An entry of the list chosen and left as it shows goes by its bytes.
    const int listed = lookIn_->findText(text, Qt::MatchExactly);
    const std::string path = listed >= 0 ? lookIn_->itemData(listed, kPathBytesRole).toByteArray().toStdString()
                                         : typedPath(text, folder_);
    if (!goTo(path, true, true)) lookIn_->setEditText(text);
}

void OneFileDialog::pickProposed()
{
    if (!pickPending_ || pickedPath_.empty() || name_->text() != pickedShown_) return;
    if (parentFolder(pickedPath_) != folder_) return;
    const int row = folders_->rowOf(std::string_view(pickedPath_).substr(pickedPath_.rfind('/') + 1));
    if (row < 0) return;
    const QModelIndex at = sorted_->mapFromSource(folders_->index(row, 0));
    if (!at.isValid()) return;
    pickPending_ = false;
    list_->setCurrentIndex(at);
    list_->scrollTo(at);
}

void OneFileDialog::entryChanged(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const FolderEntry& e = sorted_->entryAt(index);
    const std::string path = joinPath(folder_, e.name);
    if (!e.folder) {
        pickedPath_ = path;
        pickedShown_ = e.shown;
        pickPending_ = false;
        name_->setText(pickedShown_);
    }
    emit currentChanged(path);
}

void OneFileDialog::entryActivated(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const FolderEntry& e = sorted_->entryAt(index);
    const std::string path = joinPath(folder_, e.name);
    if (e.folder) {
        goTo(path, true, true);
        return;
    }
    take(path, false);
}

std::string OneFileDialog::pathNamed(const QString& typed) const
{
    if (typed.isEmpty()) return {};
    if (!pickedPath_.empty() && typed == pickedShown_) return pickedPath_;
    return typedPath(typed, folder_);
}

void OneFileDialog::accept()
{
    completion_->completer()->popup()->hide();
    const QString text = name_->text();
    if (text.isEmpty()) {
        // Return with no name opens the folder picked in the list.
        const QModelIndex current = list_->currentIndex();
        if (current.isValid() && sorted_->entryAt(current).folder) entryActivated(current);
        return;
    }
    if (!pickedPath_.empty() && text == pickedShown_) {
        take(pickedPath_, false);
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
    const QString& one = names.first();
    const qsizetype slash = one.lastIndexOf(QLatin1Char('/'));
    const std::vector<std::string> patterns = typedPatterns(one.mid(slash + 1).toUtf8().toStdString());
    if (!patterns.empty()) {
        // A wildcard names no file: it lists those it matches, in the
        // folder typed before it, if any.
        if (slash >= 0) {
            if (!goTo(typedPath(one.left(slash + 1), folder_), true, true)) return;
            name_->setText(one.mid(slash + 1));
        }
        sorted_->setTypedPatterns(patterns);
        return;
    }
    take(pathNamed(one), true);
}

void OneFileDialog::take(std::string path, bool typed)
{
    if (isFolder(path)) {
        if (goTo(path, true, true)) name_->clear();
        return;
    }
    const std::size_t nameAt = path.rfind('/') + 1;
    if (typed) {
        const std::string_view name = std::string_view(path).substr(nameAt);
        std::string ext;
        if (typeExtension_)
            ext = extensionForTypedName(name, filters_, types_->currentIndex(), defaultExt_);
        else if (name.find('.') == std::string_view::npos)
            ext = defaultExt_;
        if (!ext.empty()) path += "." + ext;
    }
    struct stat st {};
    const bool there = ::stat(path.c_str(), &st) == 0;
    const std::string shown = shownName(std::string_view(path).substr(nameAt)).toStdString();
    if (mode_ == Mode::Open && !there) {
        // A file behind a folder the user may not search is not missing.
        const std::string denied = permissionRefusalText(path);
        MsgBox(denied.empty() ? fileNotFoundText(shown) : denied, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    if (mode_ == Mode::Save && !there && !isFolder(parentFolder(path))) {
        MsgBox(missingFolderText(shownName(parentFolder(path)).toStdString()), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    if (mode_ == Mode::Save && confirmOverwrite_ && there && !S_ISDIR(st.st_mode) &&
        MsgBox(replaceQuestionText(shown), MsgButtons::YesNo, MsgIcon::Exclamation) != MsgResult::Yes)
        return;
    chosen_ = std::move(path);
    rememberFolder(platformContext().dialogRecentFolders, parentFolder(chosen_));
    QDialog::accept();
}

} // namespace tq::platform
