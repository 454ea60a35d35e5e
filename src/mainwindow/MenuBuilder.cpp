/*
 * Turns the menu table into the main window's Qt menus. BuildMainMenus walks menuTable() in order:
 * it creates the thirteen top menus, then the submenus, keyed by (top menu, caption) so later rows
 * can find their parent, then actions wired to MenuClick on the sink. After that it appends nine
 * Recent items that have no row in the table. yieldMenuKeys is a separate pass over an already
 * built bar that strips the bar's keys from a window's other actions and shortcuts. shortcutText
 * turns the table's shortcut strings into text QKeySequence accepts.
 */
#include "mainwindow/MenuBuilder.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>

namespace tq {

QString shortcutText(const char* shortcut)
{
    // The menus write the modifiers as "Shift+Ctrl+"; Qt wants Ctrl first.
    QString s = QString::fromLatin1(shortcut);
    // Only the exact prefix is rewritten, and 11 is its length: "Shift+Ctrl+F1" becomes
    // "Ctrl+Shift+" + "F1", while "Del" or "Shift+F2" pass through unchanged.
    if (s.startsWith(QLatin1String("Shift+Ctrl+"))) s = QLatin1String("Ctrl+Shift+") + s.mid(11);
    return s;
}

namespace {

// The row that describes the "Recent" items (they have no row of their own).
const MenuItemRow& recentItemRow(int index)
{
    // Built once, on the first call, in a function-local static, so the references handed out stay
    // valid for the program's life; the Recent lambdas in BuildMainMenus keep pointers to these
    // rows. Row i is a visible Direct RecentFile item with array "RF" and index i, and no
    // shortcut, label or gate.
    static std::array<MenuItemRow, 9> rows = [] {
        std::array<MenuItemRow, 9> r{};
        for (int i = 0; i < 9; ++i)
            r[static_cast<std::size_t>(i)] = {0, "Recent", "RF", i, "", "", MenuSend::Direct, "", 0,
                                              MenuLabel::None, MenuGate::None, MenuDirect::RecentFile, true, ""};
        return r;
    }();
    // The index is not checked; the only caller passes 0..8.
    return rows[static_cast<std::size_t>(index)];
}

} // namespace

void yieldMenuKeys(QWidget* window, const QMenuBar* bar)
{
    if (!window || !bar) return;
    QSet<const QAction*> items;
    QList<QKeySequence> menuKeys;
    // findChildren is recursive, so items inside submenus count too.
    for (const QAction* a : bar->findChildren<QAction*>()) {
        items.insert(a);
        menuKeys += a->shortcuts();
    }
    // With no menu keys there is nothing to take away.
    if (menuKeys.isEmpty()) return;
    // Removes whole sequences equal to a menu key; a partial overlap such as Ctrl+W inside a
    // two-chord sequence is kept.
    const auto yielded = [&menuKeys](QList<QKeySequence> keys) {
        keys.removeIf([&menuKeys](const QKeySequence& k) { return menuKeys.contains(k); });
        return keys;
    };
    for (QAction* a : window->findChildren<QAction*>()) {
        // Skips the bar's own items, which findChildren on window also finds when the bar belongs
        // to it; without this the menus would lose their own keys.
        if (items.contains(a)) continue;
        const QList<QKeySequence> kept = yielded(a->shortcuts());
        // Writes back only when something was removed.
        if (kept.size() != a->shortcuts().size()) a->setShortcuts(kept);
    }
    for (QShortcut* s : window->findChildren<QShortcut*>()) {
        const QList<QKeySequence> kept = yielded(s->keys());
        if (kept.size() != s->keys().size()) s->setKeys(kept);
    }
}

MainMenus BuildMainMenus(QMenuBar* bar, CommandSink& sink)
{
    MainMenus menus;
    const auto tops = kTopMenuCaptions();
    for (std::size_t i = 0; i < tops.size(); ++i) menus.top[i] = bar->addMenu(QString::fromUtf8(tops[i]));

    // Submenus by caption within their top menu.
    std::map<std::pair<int, std::string>, QMenu*> byCaption;
    for (const MenuItemRow& m : menuTable()) {
        // at() throws on an unknown parent. The compile-time check in the table ensures the header
        // row comes first. Keying by top menu keeps same-named submenus of different top menus
        // apart.
        QMenu* parent = m.parent ? byCaption.at({m.topMenu, m.parent})
                                 : menus.top[static_cast<std::size_t>(m.topMenu)];
        // A header gets no entry in items; it is reachable only through submenus, by its array
        // name, such as "mnuZoomP".
        if (m.send == MenuSend::Submenu) {
            QMenu* sub = parent->addMenu(QString::fromUtf8(m.caption));
            sub->setObjectName(QString::fromUtf8(m.array));
            byCaption[{m.topMenu, m.caption}] = sub;
            menus.submenus[m.array] = sub;
            continue;
        }
        // Separators are still named and stored, so their (array, index) can be looked up. Unnamed
        // ones all share the key ("", -1), and items keeps only the last of them.
        QAction* a = m.isSeparator() ? parent->addSeparator() : parent->addAction(QString::fromUtf8(m.caption));
        if (!m.isSeparator()) {
            if (*m.shortcut) a->setShortcut(QKeySequence(shortcutText(m.shortcut)));
            // The row lives in the static table, so the pointer captured below outlives the
            // connection, whose context object is the action itself.
            const MenuItemRow* row = &m;
            if (m.direct == MenuDirect::ToggleToolWindow) {
                // Qt flips a checkable item before telling us; the handler
                // decides from the mark as it was, so put it back first.
                QObject::connect(a, &QAction::triggered, a, [a, row, &sink](bool checked) {
                    a->setChecked(!checked);
                    MenuClick(*row, sink);
                });
            } else {
                QObject::connect(a, &QAction::triggered, a, [row, &sink] { MenuClick(*row, sink); });
            }
        }
        // The item is disabled as well as hidden, so its shortcut cannot fire it either.
        if (!m.visible) {
            a->setVisible(false);
            a->setEnabled(false);
        }
        if (m.direct == MenuDirect::ToggleToolWindow) a->setCheckable(true);
        // For example, "VIEWS" with index 4 becomes "VIEWS4"; an index of -1 leaves the bare name,
        // such as "mnuExit".
        a->setObjectName(QString::fromUtf8(m.array) + (m.index >= 0 ? QString::number(m.index) : QString()));
        menus.items[{m.array, m.index}] = a;
    }

    // The table defines "mnuRecent"; at() would throw if it did not.
    QMenu* recent = menus.submenus.at("mnuRecent");
    for (int i = 0; i < 9; ++i) {
        QAction* a = recent->addAction(QString());
        a->setObjectName(QStringLiteral("RF%1").arg(i));
        // The items start with empty captions.
        a->setVisible(i == 0);
        const MenuItemRow* row = &recentItemRow(i);
        QObject::connect(a, &QAction::triggered, a,
                         [row, &sink] { sink.MenuDirectAction(MenuDirect::RecentFile, *row); });
        menus.RF[static_cast<std::size_t>(i)] = a;
    }
    return menus;
}

} // namespace tq
