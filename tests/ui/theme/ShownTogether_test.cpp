#include "ui/theme/ShownTogether.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A window with a box holding a field; a new part is added to the box
// hidden, then shown inside the guard.
struct Window {
    QWidget window;
    QWidget* box = new QWidget(&window);
    QLineEdit* field = new QLineEdit(box);
    QLineEdit* outside = new QLineEdit(&window);
    QWidget* part = nullptr;

    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(outside);
        (new QVBoxLayout(box))->addWidget(field);
        window.resize(200, 120);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        part = new QWidget(box);
        part->hide();
        box->layout()->addWidget(part);
    }
};

} // namespace

TEST(ShownTogetherTest, HidesTheParentWhileItsPartsShowUnlessItHoldsTheFocusOrIsNotWorthIt)
{
    struct Case {
        const char* name;
        bool worth;
        bool boxShown;
        bool focusInBox;
        bool hiddenMeanwhile;
    };
    const Case cases[] = {
        {"shown, focus elsewhere", true, true, false, true},
        {"not worth it", false, true, false, false},
        {"focus inside", true, true, true, false},
        {"box hidden", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        (c.focusInBox ? w.field : w.outside)->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focusInBox ? w.field : w.outside);
        w.box->setVisible(c.boxShown);
        {
            const ShownTogether together(w.box, c.worth);
            EXPECT_EQ(w.box->isHidden(), c.hiddenMeanwhile || !c.boxShown);
            w.part->show();
        }
        // As it was, with the new part shown where the box is, and the focus where it was.
        EXPECT_EQ(w.box->isVisible(), c.boxShown);
        EXPECT_EQ(w.part->isVisible(), c.boxShown);
        EXPECT_FALSE(w.part->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), c.focusInBox ? w.field : w.outside);
    }
}
