// The form helpers' Enter rules: which button of a dialog Enter presses
// depends on where the focus is and how each button was made, and most
// dialogs' own tests press Enter from one place only.
#include "widgets/FormHelpers.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

// A dialog with a text box and one button of each kind, recording the
// caption of every button pressed.
struct EnterDialog {
    QDialog dialog;
    std::string pressed;
    QLineEdit* box = new QLineEdit(&dialog);
    QPushButton* ok = button("OK", EnterKey::Default);
    QPushButton* cancel = button("Cancel", EnterKey::Ignored);
    QPushButton* load = button("Load", EnterKey::Own);

    QPushButton* button(const char* caption, EnterKey enter)
    {
        return makeButton(&dialog, {.caption = QString::fromLatin1(caption),
                                    .enter = enter,
                                    .onClick = [this, caption] { pressed += caption; }});
    }
};

TEST(FormHelpers, EnterPressesTheFocusedOwnButtonAndOtherwiseTheDefault)
{
    struct Case {
        const char* focus;
        QWidget* (*pick)(EnterDialog&);
        const char* pressed;
    };
    const Case cases[] = {
        {"the text box", [](EnterDialog& d) -> QWidget* { return d.box; }, "OK"},
        {"OK", [](EnterDialog& d) -> QWidget* { return d.ok; }, "OK"},
        // An ignored button passes Enter on to the default.
        {"Cancel", [](EnterDialog& d) -> QWidget* { return d.cancel; }, "OK"},
        // A button of the toolkit's rule takes Enter while it has the focus.
        {"Load", [](EnterDialog& d) -> QWidget* { return d.load; }, "Load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        EnterDialog d;
        d.dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
        QWidget* focus = c.pick(d);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(d.pressed, c.pressed);
    }
}

} // namespace
} // namespace tq
