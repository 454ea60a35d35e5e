#include "documentwindow/StatusPanels.h"

#include "core/Twips.h"
#include "platform/PlainText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace tq {
namespace {

struct PanelLayout {
    const char* key;
    const char* text;   // also the panel's tip
    int widthTwips;
};

constexpr PanelLayout kPanels[StatusPanels::kPanelCount] = {
    {"", "Document", 2100},
    {"Format", "Actions:", 2700},
    {"Size", "Path :", 5970},
    {"Pixel", "Pixel : ", 2100},
    {"Zoom", "Zoom :", 1800},
};

constexpr int kPathPanel = 2;   // zero-based: the panel that takes the room left
constexpr int kGap = 6;         // between two panels, as the bar spaces its items

int designWidth(int i) { return twipsToPixels(kPanels[i].widthTwips); }

// The widths of all panels but the path panel, and the gaps between all five.
int fixedWidth()
{
    int w = kGap * (StatusPanels::kPanelCount - 1);
    for (int i = 0; i < StatusPanels::kPanelCount; ++i)
        if (i != kPathPanel) w += designWidth(i);
    return w;
}

// Whether text, laid out as the label lays out a one-line text, fits the
// label's contents left of visibleRight (the label's own x).
bool textFits(const QLabel& label, const QString& text, int visibleRight)
{
    if (text.isEmpty()) return true;
    QRect area = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    area.setRight(std::min(area.right(), visibleRight));
    // A framed label without an indent of its own indents its text by half an x.
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0) indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) area.setLeft(area.left() + indent);
    if (area.width() <= 0) return false;
    const QRect needed = label.fontMetrics().boundingRect(area, int(label.alignment()), text);
    return needed.left() >= area.left() && needed.right() <= area.right();
}

} // namespace

// The part of the bar that holds the panels. It asks for the room all panels
// want but makes do with any width, so the bar never grows past its window.
class StatusPanelStrip : public QWidget {
public:
    explicit StatusPanelStrip(StatusPanels& bar) : QWidget(&bar), bar_(bar)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return {fixedWidth() + designWidth(kPathPanel), panelHeight()}; }
    QSize minimumSizeHint() const override { return {0, panelHeight()}; }

protected:
    void resizeEvent(QResizeEvent*) override { bar_.placePanels(); }
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) bar_.placePanels();
    }

private:
    int panelHeight() const
    {
        int h = 0;
        for (const QLabel* l : bar_.panels_)
            if (l) h = std::max(h, l->minimumSizeHint().height());
        return h;
    }
    StatusPanels& bar_;
};

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("sbInfo"));
    setSizeGripEnabled(false);
    auto* strip = new StatusPanelStrip(*this);
    strip_ = strip;
    for (int i = 0; i < kPanelCount; ++i) {
        const QString text = QString::fromLatin1(kPanels[i].text);
        auto* label = new platform::PlainLabel(strip, text);
        label->setObjectName(QStringLiteral("sbInfoPanel%1").arg(i + 1));
        platform::setPlainToolTip(label, text);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[static_cast<size_t>(i)] = label;
        texts_[static_cast<size_t>(i)] = text;
    }
    addWidget(strip, 1);
}

void StatusPanels::placePanels()
{
    const int room = strip_->width();
    const int height = strip_->height();
    const int path = std::max(0, room - fixedWidth());
    int x = 0;
    for (int i = 0; i < kPanelCount; ++i) {
        QLabel* label = panels_[static_cast<size_t>(i)];
        const int w = i == kPathPanel ? path : designWidth(i);
        // Without room the path panel goes, and its gap with it.
        label->setVisible(w > 0);
        if (w == 0) continue;
        label->setGeometry(x, 0, w, height);
        const QString& text = texts_[static_cast<size_t>(i)];
        const bool fits = textFits(*label, text, room - 1 - x);
        if (label->text() != (fits ? text : QString())) label->setText(fits ? text : QString());
        x += w + kGap;
    }
}

QLabel* StatusPanels::panel(int index) const
{
    if (index < 1 || index > kPanelCount) return nullptr;
    return panels_[static_cast<size_t>(index - 1)];
}

void StatusPanels::setPanelText(int index, const QString& text)
{
    if (index < 1 || index > kPanelCount) return;
    texts_[static_cast<size_t>(index - 1)] = text;
    placePanels();
}

QString StatusPanels::panelText(int index) const
{
    if (index < 1 || index > kPanelCount) return QString();
    return texts_[static_cast<size_t>(index - 1)];
}

int StatusPanels::indexOf(const QString& key)
{
    if (key.isEmpty()) return 0;
    for (int i = 0; i < kPanelCount; ++i)
        if (key == QLatin1String(kPanels[i].key)) return i + 1;
    return 0;
}

void StatusPanels::setPanelText(const QString& key, const QString& text) { setPanelText(indexOf(key), text); }

QString StatusPanels::panelText(const QString& key) const { return panelText(indexOf(key)); }

} // namespace tq
