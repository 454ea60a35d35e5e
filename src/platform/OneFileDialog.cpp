/*
 * Builds the file dialog that keeps names as bytes. A FolderModel reads the folder, a
 * FolderSortFilter sorts and filters it for the list, and a NameCompletion completes the name box
 * from that same sorted model. The constructor's steps must run in order: makeFolderRow creates
 * grid_, which makeLists and makeNameRows fill; connectParts and routeKeys need every widget;
 * start then shows the first folder. Every move between folders goes through goTo, which drops a
 * pick made elsewhere, points the model at the folder, records history and refreshes "Look in" and
 * the buttons. Return in the name box ends in accept, whose step from the rules may go to a
 * folder, filter by wildcard, or hand a path to take.
 */
#include "platform/OneFileDialog.h"

#include "platform/FolderSortFilter.h"
#include "platform/Folders.h"
#include "platform/NameCompletion.h"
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

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace tq::platform {

namespace {

// The role of a place's and a "Look in" entry's path, as bytes.
constexpr int kPathBytesRole = kNameBytesRole + 1;

// Why folder cannot be listed: the system's reason (ENOTDIR for no
// folder), or 0 when it can.
int folderError(const std::string& folder)
{
    // Opening with O_DIRECTORY tests in one call whether the folder exists, whether it can be read
    // and whether it is a folder: a plain file fails with ENOTDIR and an unreadable folder with
    // EACCES. O_CLOEXEC keeps the short-lived descriptor out of any child process.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // errno is returned straight away, before close could overwrite it.
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// A folder the request names, taken in the working folder when relative.
std::string requestedFolder(const std::string& folder)
{
    std::error_code ec;
    // The error_code overload does not throw. If the working folder cannot be found, "/" becomes
    // the base, so a request such as "docs" is then taken as "/docs".
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return typedPath(folder, ec ? std::string("/") : here.string(), {});
}

// The explicit size makes the QByteArray hold exactly the string's bytes, including bytes that are
// not UTF-8.
QByteArray bytesOf(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
// Typed text becomes its UTF-8 bytes, the encoding the dialog assumes for anything the user types.
std::string bytesOf(const QString& text) { return text.toUtf8().toStdString(); }

// The list, sized to leave the names room beside the other columns, which
// have widths of their own: at least `least` pixels, and at first `wanted`.
class EntryList : public QTreeView {
public:
    // least and wanted are widths for the name column alone; the two size hints add the rest of
    // the row's width to them.
    EntryList(QWidget* parent, int least, int wanted) : QTreeView(parent), least_(least), wanted_(wanted) {}
    QSize sizeHint() const override { return {widthWithNames(wanted_), QTreeView::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {widthWithNames(least_), QTreeView::minimumSizeHint().height()}; }

private:
    // Adds both frame edges, the vertical scroll bar and the fixed width of every column after
    // Name. Example: with an 8-pixel digit, wanted is 288; columns of 80, 128 and 144, a 1-pixel
    // frame and a 16-pixel bar give 288 + 2 + 16 + 352 = 658.
    int widthWithNames(int names) const
    {
        int width = names + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
        for (int column = FolderModel::Name + 1; column < FolderModel::ColumnCount; ++column)
            width += header()->sectionSize(column);
        return width;
    }

    int least_;
    int wanted_;
};

// Hands the keys of the dialog's boxes to its rules (DialogRules.h) before
// the box or the dialog sees them. It watches "Look in"'s box, not its line
// edit: the edit hands its focus to the box, so the keys a user types reach
// the box, which passes them on to the edit by a call no filter sees. And
// it watches the completion's list, which takes the keys while it is up
// and would hand Return to the name box by such a call too.
class KeyRouter : public QObject {
public:
    using Act = std::function<bool(DialogBox, DialogKey)>;   // true: the key is taken
    KeyRouter(QObject* parent, Act act) : QObject(parent), act_(std::move(act)) {}
    void watch(QObject* box, DialogBox which)
    {
        boxes_.emplace_back(box, which);
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses are routed. Every other event passes on untouched.
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, so only an unmodified Backspace counts. Ctrl+Backspace stays
        // with the edit, while Return, Escape and Tab are routed whatever modifiers are held.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        std::optional<DialogKey> k;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) k = DialogKey::Return;
        else if (key->key() == Qt::Key_Escape) k = DialogKey::Escape;
        else if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) k = DialogKey::Tab;
        else if (key->key() == Qt::Key_Backspace && plain) k = DialogKey::Backspace;
        // A key outside these four, or an event from an object that was never watched, returns
        // false so the widget handles it. The name box and the completion list both report as
        // DialogBox::Name.
        for (const auto& [box, which] : boxes_)
            if (box == watched && k) return act_(which, *k);
        return false;
    }

private:
    Act act_;
    std::vector<std::pair<QObject*, DialogBox>> boxes_;
};

// The icon comes from the parent's style, so it matches the dialog's theme. The object name lets
// the button be found by name.
QToolButton* toolButton(QWidget* parent, QStyle::StandardPixmap icon, const char* name, const char* tip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setObjectName(QString::fromLatin1(name));
    setPlainToolTip(b, QString::fromLatin1(tip));
    return b;
}

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The name of a new folder, asked as the desktop's dialogs ask it.
class NewFolderPrompt : public QDialog {
public:
    // Modal prompt whose text is preselected, so typing replaces the offered name. Create is the
    // default button, so Return accepts.
    explicit NewFolderPrompt(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("New Folder"));
        auto* layout = new QVBoxLayout(this);
        name = named(new QLineEdit(QStringLiteral("New Folder"), this), "newFolderName");
        name->selectAll();
        auto* caption = new PlainLabel(this, QStringLiteral("Name of the new folder:"));
        caption->setBuddy(name);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole)->setDefault(true);
        buttons->addButton(QDialogButtonBox::Cancel);
        // The loop's order is the layout's order from top to bottom: caption, name box, buttons.
        for (QWidget* w : {static_cast<QWidget*>(caption), static_cast<QWidget*>(name), static_cast<QWidget*>(buttons)})
            layout->addWidget(w);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QLineEdit* name = nullptr;
};

} // namespace

// Members are built in declaration order, so folders_ exists before sorted_ is given it.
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
    // An empty request title falls back to the mode's own word.
    setWindowTitle(!title.isEmpty() ? title : mode == Mode::Open ? QStringLiteral("Open") : QStringLiteral("Save As"));
    setSizeGripEnabled(true);
    folders_->setIcons(style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon));
    sorted_->setFolderModel(folders_.get());
    // The completion is built on the sorted model, so it offers the same names, type and hidden
    // setting that the list shows.
    completion_ = std::make_unique<NameCompletion>(sorted_.get());
    // The order matters: grid_ is created by makeFolderRow and used by the next two steps;
    // makeNameRows needs completion_ and filters_; the connections need all widgets; start comes
    // last.
    makeFolderRow();
    makeLists();
    makeNameRows();
    connectParts();
    routeKeys();
    start(request);
}

void OneFileDialog::makeFolderRow()
{
    lookIn_ = named(new QComboBox(this), "lookInCombo");
    // Editable, with NoInsert: typed text never adds entries. Entries come only from addToLookIn,
    // which stores each folder's path bytes with it.
    lookIn_->setEditable(true);
    lookIn_->setInsertPolicy(QComboBox::NoInsert);
    lookIn_->lineEdit()->setObjectName(QStringLiteral("lookInEdit"));
    // The box is sized to 20 characters rather than to its longest path, so a deep folder does not
    // widen the dialog.
    lookIn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lookIn_->setMinimumContentsLength(20);
    back_ = toolButton(this, QStyle::SP_ArrowBack, "backButton", "Back (Alt+Left)");
    forward_ = toolButton(this, QStyle::SP_ArrowForward, "forwardButton", "Forward (Alt+Right)");
    toParent_ = toolButton(this, QStyle::SP_FileDialogToParent, "toParentButton", "Parent folder (Alt+Up)");
    newFolder_ = toolButton(this, QStyle::SP_FileDialogNewFolder, "newFolderButton", "New folder");
    // The grid's columns are captions (0), boxes (1), buttons (2) and an optional side panel (3).
    // The "Look in" row spans columns 1 and 2.
    grid_ = new QGridLayout(this);
    auto* lookInCaption = new PlainLabel(this, QStringLiteral("Look in:"));
    lookInCaption->setBuddy(lookIn_);
    grid_->addWidget(lookInCaption, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(lookIn_, 1);
    for (QToolButton* b : {back_, forward_, toParent_, newFolder_}) row->addWidget(b);
    grid_->addLayout(row, 0, 1, 1, 2);
}

void OneFileDialog::makeLists()
{
    placesView_ = named(new QListView(this), "placesView");
    placesView_->setModel(places_.get());
    placesView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    placesView_->setTextElideMode(Qt::ElideMiddle);
    placesView_->setUniformItemSizes(true);

    // The width of a digit is the unit for every size below, so the layout scales with the font.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    list_ = named(new EntryList(this, digit * 14, digit * 36), "listView");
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
    header->setSortIndicatorShown(true);
    // Only the name column stretches; the last column does not stretch, so resizing the window
    // changes only the room given to names.
    header->setSectionResizeMode(FolderModel::Name, QHeaderView::Stretch);
    // Sized once, not to their contents: measuring every row of a large
    // folder at each batch would hold the window.
    header->resizeSection(FolderModel::Size, digit * 10);
    header->resizeSection(FolderModel::Type, digit * 16);
    header->resizeSection(FolderModel::Modified, digit * 18);
    // The sort indicator is set before sorting is enabled, so the first listing is sorted by name
    // in ascending order.
    header->setSortIndicator(FolderModel::Name, Qt::AscendingOrder);
    list_->setSortingEnabled(true);

    auto* split = named(new QSplitter(Qt::Horizontal, this), "placesSplitter");
    split->addWidget(placesView_);
    split->addWidget(list_);
    split->setStretchFactor(1, 1);
    // The splitter starts at 18 digits for the places and 60 for the list. The stretch factor
    // gives any extra width to the list, and neither side can be collapsed to nothing.
    split->setSizes({digit * 18, digit * 60});
    split->setChildrenCollapsible(false);
    grid_->addWidget(split, 1, 0, 1, 3);
    // Row 1, holding the lists, takes all extra height.
    grid_->setRowStretch(1, 1);
}

void OneFileDialog::makeNameRows()
{
    name_ = named(new QLineEdit(this), "fileNameEdit");
    // Attaches the completion popup to the name box.
    completion_->setWidget(name_);
    types_ = named(new QComboBox(this), "fileTypeCombo");
    nameCaption_ = named(new PlainLabel(this, QStringLiteral("File name:")), "fileNameLabel");
    nameCaption_->setBuddy(name_);
    typeCaption_ = named(new PlainLabel(this, QStringLiteral("Files of type:")), "fileTypeLabel");
    typeCaption_->setBuddy(types_);
    accept_ = named(new QPushButton(mode_ == Mode::Open ? QStringLiteral("Open") : QStringLiteral("Save"), this),
                    "acceptButton");
    accept_->setDefault(true);
    reject_ = named(new QPushButton(QStringLiteral("Cancel"), this), "rejectButton");
    reject_->setAutoDefault(false);
    // Row 2 holds the name caption, name box and Open/Save button; row 3 holds the type caption,
    // type box and Cancel button.
    QWidget* const rows[2][3] = {{nameCaption_, name_, accept_}, {typeCaption_, types_, reject_}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) grid_->addWidget(rows[r][c], 2 + r, c);
    grid_->setColumnStretch(1, 1);

    for (const DialogFilter& f : filters_) types_->addItem(shownName(f.caption));
    // The requested index counts from 1. An index out of range leaves the combo at its first item;
    // for example, index 3 with two types shows type 1.
    if (requestedFilter_ >= 1 && requestedFilter_ <= int(filters_.size()))
        types_->setCurrentIndex(requestedFilter_ - 1);
    // Called by hand because the index-changed signal is connected only later in connectParts, and
    // no signal fires when the index stays at 0. Without this call the first type would never
    // reach the filter or the completion.
    typeChosen();
}

void OneFileDialog::connectParts()
{
    // Clicking goes to this class's accept, not QDialog's, so the name rules run before the dialog
    // closes.
    connect(accept_, &QPushButton::clicked, this, &OneFileDialog::accept);
    connect(reject_, &QPushButton::clicked, this, &OneFileDialog::reject);
    connect(back_, &QToolButton::clicked, this, &OneFileDialog::goBack);
    connect(forward_, &QToolButton::clicked, this, &OneFileDialog::goForward);
    connect(toParent_, &QToolButton::clicked, this, &OneFileDialog::goUp);
    connect(newFolder_, &QToolButton::clicked, this, &OneFileDialog::makeFolder);
    connect(types_, &QComboBox::currentIndexChanged, this, [this] { typeChosen(); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { entryChanged(now); });
    connect(list_, &QAbstractItemView::activated, this, [this](const QModelIndex& i) { entryActivated(i); });
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { nameEdited(text); });
    // A completion keeps its path bytes beside the text shown, so pathNamed returns those bytes
    // for as long as the box still shows that text.
    connect(completion_.get(), &NameCompletion::completed, this, [this](const QString& text, const std::string& path) {
        pickedPath_ = path;
        pickedShown_ = text;
        name_->setText(text);
        // A folder completed goes on: its own names are offered next.
        if (text.endsWith(QLatin1Char('/'))) completion_->typed(text, folder_);
    });
    // The listing arrives in batches, so a proposed entry may appear only in a later batch; each
    // new batch of rows retries the pick.
    connect(sorted_.get(), &QAbstractItemModel::rowsInserted, this, [this] { pickProposed(); });
    // The stored path bytes are used, not the item's text, which may show U+FFFD in place of bytes
    // that are not UTF-8.
    connect(lookIn_, &QComboBox::activated, this,
            [this](int i) { goToPathOf(lookIn_->itemData(i, kPathBytesRole).toByteArray()); });
    // A click goes to a place at once; activated also covers Return and double-click.
    connect(placesView_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { goToPlace(i); });
    connect(placesView_, &QAbstractItemView::activated, this, [this](const QModelIndex& i) { goToPlace(i); });
}

void OneFileDialog::routeKeys()
{
    // Parented to the dialog, so the router and the lambda's captured this go away together.
    auto* router = new KeyRouter(this, [this](DialogBox box, DialogKey key) { return keyIn(box, key); });
    router->watch(name_, DialogBox::Name);
    // The completion popup takes the keys while it is up, so it is watched as part of the name
    // box.
    router->watch(completion_->completer()->popup(), DialogBox::Name);
    router->watch(lookIn_, DialogBox::LookIn);
    router->watch(list_, DialogBox::List);
    router->watch(placesView_, DialogBox::Places);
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
        // Fires while the focus is anywhere inside the dialog, not only on the dialog itself.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, k.go);
    }
    // Hidden files, as the desktop's dialogs show them: Ctrl+H, or the
    // list's menu.
    auto* hidden = named(new QAction(QStringLiteral("Show Hidden Files"), this), "showHiddenAction");
    hidden->setCheckable(true);
    hidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    hidden->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(hidden);
    // The list's right-click menu shows its actions, here the hidden-files toggle.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    list_->addAction(hidden);
    connect(hidden, &QAction::toggled, this, &OneFileDialog::showHidden);
    // Set after connecting, so a remembered "on" emits toggled and reaches the filter and the
    // completion. A remembered "off" emits nothing, and both keep their own initial setting.
    hidden->setChecked(platformContext().dialogShowsHidden);
}

void OneFileDialog::start(const FileDialogRequest& request)
{
    // A proposed name may be a path: its folder is shown, its entry picked.
    const std::string& proposed = request.fileName;
    // Example: with the proposed name "shots/a.png", slash is 5; "shots/" is taken against
    // initialDir, and "a.png" is picked there.
    const std::size_t slash = proposed.rfind('/');
    std::string folder = request.initialDir;
    if (slash != std::string::npos) folder = typedPath(proposed.substr(0, slash + 1), request.initialDir, {});
    // When nothing was named, or the named folder cannot be read, the working folder is shown
    // instead.
    if (folder.empty() || !showFolder(folder)) showFolder(requestedFolder("."));
    // The folder actually shown is remembered before "Look in" and the places are filled, so it
    // appears in both.
    rememberFolder(platformContext().dialogRecentFolders, folder_);
    fillLookIn();
    fillPlaces();
    if (!proposed.empty()) {
        // Its bytes count while the name box shows it, listed or not (a
        // file of another type, or one not made yet).
        const std::string name = proposed.substr(slash + 1);
        // Joined with folder_, the folder actually shown, which can differ from the request after
        // the fallback above.
        pickedPath_ = joinPath(folder_, name);
        pickedShown_ = shownName(name);
        name_->setText(pickedShown_);
        pickPending_ = true;
        // Tried at once in case the entry is already listed; otherwise the rowsInserted connection
        // retries as batches arrive.
        pickProposed();
    }
    name_->setFocus();
}

bool OneFileDialog::keyIn(DialogBox box, DialogKey key)
{
    QAbstractItemView* popup = completion_->completer()->popup();
    // The rules' answer depends on whether the completion popup is showing, for example for Return
    // and Escape.
    switch (keyAction(box, key, popup->isVisible())) {
    // Toolkit returns false so the widget handles the key itself; every other action consumes the
    // key.
    case KeyAction::Toolkit: return false;
    case KeyAction::TakeName: accept(); break;
    case KeyAction::GoToLookIn: lookInTyped(); break;
    case KeyAction::OpenEntry: entryActivated(list_->currentIndex()); break;
    case KeyAction::GoToPlace: goToPlace(placesView_->currentIndex()); break;
    case KeyAction::GoUp: goUp(); break;
    case KeyAction::CloseCompletion: popup->hide(); break;
    case KeyAction::Cancel: reject(); break;
    }
    return true;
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
    // Both views are emptied, the places list as well as the file list.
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

// The panel spans rows 0 to 3 in column 3, beside everything else.
void OneFileDialog::addSidePanel(QWidget* panel) { grid_->addWidget(panel, 0, 3, 4, 1); }

int OneFileDialog::filterIndex() const
{
    // Counts from 1. When there are no types or nothing is current, the requested index is
    // returned as it was given; for example, current index 1 returns 2.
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
    // Relative paths are resolved first, so both the check and the comparison below use the full
    // path.
    const std::string clean = requestedFolder(folder);
    // An unreadable folder changes nothing; the user hears why only when tell is set.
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
    // The model starts listing the new folder.
    folders_->setFolder(folder_);
    if (record) history_.visit(folder_);
    // The folders gone through are offered again in "Look in".
    addToLookIn(folder_);
    // The edit shows the folder as text, while the entries keep the folder's bytes.
    lookIn_->setEditText(shownName(folder_));
    updateButtons();
    return true;
}

void OneFileDialog::updateButtons()
{
    // Only the exact path "/" has no parent.
    toParent_->setEnabled(folder_ != "/");
    // An empty target means there is no step in that direction.
    back_->setEnabled(!history_.backTarget().empty());
    forward_->setEnabled(!history_.forwardTarget().empty());
}

void OneFileDialog::goUp()
{
    // Going up records a new step, so Back returns to the child folder.
    if (folder_ != "/") goTo(parentFolder(folder_), true, true);
}

void OneFileDialog::goBack()
{
    const std::string target = history_.backTarget();
    // The history steps back only when the folder could be shown. record is false because this
    // move is already in the history.
    if (!target.empty() && goTo(target, false, true)) history_.stepBack();
    // goTo refreshed the buttons before the step moved, so they are refreshed again for the new
    // position.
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
    // Modal: nothing is made unless Create is pressed.
    if (prompt.exec() != QDialog::Accepted) return;
    // The name is the UTF-8 bytes of what the user typed.
    const std::string name = bytesOf(prompt.name->text());
    const NewFolder made = makeNewFolder(folder_, name);
    if (!made.refusal.empty()) {
        MsgBox(made.refusal, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    // Shown at once, picked, whatever the watch reports later.
    folders_->refresh(name);
    // If rowOf finds no row, or the filter hides the entry, the mapped index is invalid and
    // nothing is picked.
    const QModelIndex at = sorted_->mapFromSource(folders_->index(folders_->rowOf(name), 0));
    if (at.isValid()) {
        list_->setCurrentIndex(at);
        list_->scrollTo(at);
    }
}

void OneFileDialog::showHidden(bool show)
{
    // Kept in the shared context, so the next dialog of the run starts with the same setting.
    platformContext().dialogShowsHidden = show;
    sorted_->setShowHidden(show);
    completion_->setShowHidden(show);
}

void OneFileDialog::fillLookIn()
{
    // Keeps the combo's signals quiet while it is cleared and refilled.
    const QSignalBlocker quiet(lookIn_);
    lookIn_->clear();
    for (const std::string& f : platformContext().dialogRecentFolders) addToLookIn(f);
    // No item is current; the edit shows the folder being shown.
    lookIn_->setCurrentIndex(-1);
    lookIn_->setEditText(shownName(folder_));
}

void OneFileDialog::addToLookIn(const std::string& folder)
{
    // Duplicates are detected by bytes, not by shown text, so two folders whose names show the
    // same U+FFFD text stay separate entries.
    if (lookIn_->findData(bytesOf(folder), kPathBytesRole) >= 0) return;
    lookIn_->addItem(style()->standardIcon(QStyle::SP_DirIcon), shownName(folder));
    lookIn_->setItemData(lookIn_->count() - 1, bytesOf(folder), kPathBytesRole);
}

void OneFileDialog::fillPlaces()
{
    places_->clear();
    for (const Place& p : places(placeSources(platformContext().dialogRecentFolders))) {
        // By Place::Kind: home, a user's folder, the root, a volume, a bookmark, a recent folder.
        constexpr QStyle::StandardPixmap kIcons[] = {QStyle::SP_DirHomeIcon, QStyle::SP_DirIcon,
                                                     QStyle::SP_ComputerIcon, QStyle::SP_DriveHDIcon,
                                                     QStyle::SP_DirLinkIcon,  QStyle::SP_DirIcon};
        // Indexed by Place::Kind as an integer; the table holds one icon for each of the six
        // kinds, in the kinds' order.
        const QStyle::StandardPixmap icon = kIcons[int(p.kind)];
        auto* item = new QStandardItem(style()->standardIcon(icon), shownName(p.label));
        // The place's path bytes ride with the item, for goToPlace to read.
        item->setData(bytesOf(p.path), kPathBytesRole);
        item->setEditable(false);
        places_->appendRow(item);
    }
}

void OneFileDialog::typeChosen()
{
    const int i = types_->currentIndex();
    std::optional<DialogFilter> type;
    // An index out of range, such as -1 in an empty combo, leaves no type.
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
    // An entry of the list chosen and left as it shows goes by its bytes.
    const int listed = lookIn_->findText(text, Qt::MatchExactly);
    const std::string path =
        lookInTarget(bytesOf(text), bytesOf(shownName(folder_)),
                     listed >= 0 ? lookIn_->itemData(listed, kPathBytesRole).toByteArray().toStdString() : std::string(),
                     folder_, homeFolder());
    // If the folder cannot be shown, the typed text is put back so the user can correct it.
    if (!path.empty() && !goTo(path, true, true)) lookIn_->setEditText(text);
}

void OneFileDialog::goToPathOf(const QByteArray& path)
{
    // An item with no stored path, such as the empty data of an invalid index, is ignored.
    if (!path.isEmpty()) goTo(path.toStdString(), true, true);
}

void OneFileDialog::goToPlace(const QModelIndex& place) { goToPathOf(place.data(kPathBytesRole).toByteArray()); }

void OneFileDialog::pickProposed()
{
    // The pick goes ahead only while it is pending, has a path, and the box still shows its text;
    // any edit by the user cancels it.
    if (!pickPending_ || pickedPath_.empty() || name_->text() != pickedShown_) return;
    // The entry can only be picked while its own folder is shown.
    if (parentFolder(pickedPath_) != folder_) return;
    // The bytes after the last slash are the entry's name: "/home/u/a.png" gives "a.png".
    const int row = folders_->rowOf(std::string_view(pickedPath_).substr(pickedPath_.rfind('/') + 1));
    // Not listed yet, or hidden by the filter: the pick stays pending for the next batch.
    if (row < 0) return;
    const QModelIndex at = sorted_->mapFromSource(folders_->index(row, 0));
    if (!at.isValid()) return;
    // Setting the current index fires entryChanged, which fills the name box from the entry
    // itself.
    pickPending_ = false;
    list_->setCurrentIndex(at);
    list_->scrollTo(at);
}

void OneFileDialog::entryChanged(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const FolderEntry& e = sorted_->entryAt(index);
    const std::string path = joinPath(folder_, e.name);
    // Moving onto a folder leaves the name box alone; only a file replaces its text and pick.
    if (!e.folder) {
        pickedPath_ = path;
        pickedShown_ = e.shown;
        pickPending_ = false;
        name_->setText(pickedShown_);
    }
    // Emitted for folders and files alike.
    emit currentChanged(path);
}

void OneFileDialog::entryActivated(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const FolderEntry& e = sorted_->entryAt(index);
    const std::string path = joinPath(folder_, e.name);
    // Activating a folder enters it; a file is taken with typed false, so no extension is added to
    // it.
    if (e.folder) {
        goTo(path, true, true);
        return;
    }
    take(path, false);
}

std::string OneFileDialog::pathNamed(const QString& typed) const
{
    if (typed.isEmpty()) return {};
    // While the box shows the picked text, the picked bytes win over re-encoding that text.
    if (!pickedPath_.empty() && typed == pickedShown_) return pickedPath_;
    return typedPath(bytesOf(typed), folder_, homeFolder());
}

void OneFileDialog::accept()
{
    // The popup is hidden first, so it does not linger over whatever the step below does.
    completion_->completer()->popup()->hide();
    NameContext context{folder_, homeFolder(), pickedPath_, bytesOf(pickedShown_), {}};
    // A folder current in the list is passed to the rules as currentFolder for them to use.
    if (const QModelIndex current = list_->currentIndex(); current.isValid() && sorted_->entryAt(current).folder)
        context.currentFolder = joinPath(folder_, sorted_->entryAt(current).name);
    const NameStep step = nameReturn(bytesOf(name_->text()), context);
    switch (step.kind) {
    case NameStep::Kind::Nothing: break;
    case NameStep::Kind::GoTo: goTo(step.path, true, true); break;
    // Several names are refused with the caller's own wording.
    case NameStep::Kind::RefuseSeveral: MsgBox(refusal_, MsgButtons::OK, MsgIcon::Exclamation); break;
    case NameStep::Kind::ListMatches:
        // A wildcard after a path: the dialog goes to that folder and leaves only the wildcard in
        // the box. If the folder cannot be shown, nothing is filtered.
        if (!step.path.empty()) {
            if (!goTo(step.path, true, true)) break;
            name_->setText(QString::fromStdString(step.rest));
        }
        sorted_->setTypedPatterns(step.patterns);
        break;
    // step.typed tells take whether the path came from typed text, which decides whether an
    // extension may be added.
    case NameStep::Kind::Take: take(step.path, step.typed); break;
    }
}

void OneFileDialog::take(const std::string& path, bool typed)
{
    // takeStep decides from the mode, the type, the default extension and the overwrite setting
    // whether to go to a folder, tell, ask or accept.
    const TakeStep step =
        takeStep(path, typed, {mode_, typeExtension_, filters_, types_->currentIndex(), defaultExt_, confirmOverwrite_});
    switch (step.kind) {
    case TakeStep::Kind::GoTo:
        // The name box is cleared only when the folder was actually reached.
        if (goTo(step.path, true, true)) name_->clear();
        return;
    case TakeStep::Kind::Tell: MsgBox(step.text, MsgButtons::OK, MsgIcon::Exclamation); return;
    case TakeStep::Kind::Ask:
        // Any answer other than Yes keeps the dialog open.
        if (MsgBox(step.text, MsgButtons::YesNo, MsgIcon::Exclamation) != MsgResult::Yes) return;
        break;
    case TakeStep::Kind::Accept: break;
    }
    chosen_ = step.path;
    // The chosen file's folder joins the recent folders offered by later dialogs.
    rememberFolder(platformContext().dialogRecentFolders, parentFolder(chosen_));
    // Calls QDialog's accept directly, skipping this class's override, so the dialog closes.
    QDialog::accept();
}

} // namespace tq::platform
