// The status bar of a document window (sbInfo): five text panels, addressed
// by index 1 to 5 or by key ("Format", "Size", "Pixel", "Zoom"; the first
// panel has none).
//
// The panels lie side by side at their own widths and the path panel takes
// the room that is left. In a window narrower than the panels the path panel
// gives way first, down to nothing; the panels that still do not fit are cut
// at the window's edge. A panel shows its text only when the text fits the
// part of the panel that is seen, so no text is ever drawn half or over
// another panel; the panel keeps the text all the same (panelText).
#pragma once

#include <QStatusBar>
#include <QString>

#include <array>

class QLabel;

namespace tq {

class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 5;

    explicit StatusPanels(QWidget* parent = nullptr);

    // Index 1 to 5; another index does nothing (and reads "").
    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    // By key; a key that no panel has does nothing (and reads "").
    void setPanelText(const QString& key, const QString& text);
    QString panelText(const QString& key) const;
    // Index of the panel with the key, 0 when none has it.
    static int indexOf(const QString& key);

    // The panel's label; its text is what is shown, "" while the panel's
    // text does not fit.
    QLabel* panel(int index) const;

private:
    friend class StatusPanelStrip;
    // Places the panels across the strip's width and chooses what each shows.
    void placePanels();

    QWidget* strip_ = nullptr;
    std::array<QLabel*, kPanelCount> panels_{};
    std::array<QString, kPanelCount> texts_{};
};

} // namespace tq
