/*
 * Derives a label class straight from QLabel and returns a new one.
 */
#include <QLabel>
class NameLabel : public QLabel {
public:
    explicit NameLabel(QWidget* parent) : QLabel(parent) {}
};
QLabel* nameLabel(QWidget* parent) { return new NameLabel(parent); }
