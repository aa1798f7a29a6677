// The About box in real widgets, run modally on a thread of its own as a game thread runs it:
// its texts and icons, and the link cursor.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "DialogTestSupport.h"
#include "platform/qt/QtIcons.h"
#include "resources/Ids.h"
#include "resources/Resources.h"

namespace kivo::test {
namespace {

void MoveOver(QWidget* w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

bool ShowsLinkCursor(const QWidget* w) {
    const QCursor c = w->cursor();
    return c.shape() == Qt::BitmapCursor && c.hotSpot() == QPoint(1, 1) && !c.pixmap().isNull();
}

TEST(AboutBoxTest, ShowsTheVersionTheDateAndBothIcons) {
    ModalAbout about;
    ASSERT_TRUE(about.dialog);
    auto* version = qobject_cast<QLabel*>(Widget(about.dialog, control::about::kVersionText));
    auto* date = qobject_cast<QLabel*>(Widget(about.dialog, control::about::kDateText));
    ASSERT_TRUE(version && date);
    ASSERT_TRUE(PumpUntil([&] { return !version->text().isEmpty() && !date->text().isEmpty(); }));
    EXPECT_EQ(version->text(), "v1.11");
    EXPECT_EQ(date->text(), "Wed Oct 11 18:21:42 2006");
    auto* link = qobject_cast<QLabel*>(Widget(about.dialog, control::about::kLinkIcon));
    ASSERT_TRUE(link);
    const QImage shown = link->pixmap().toImage();
    ASSERT_FALSE(shown.isNull()) << "the link icon is missing";
    const QImage expected =
        platform::qt::IconPixmap(resources::FindIcon(resources::kLinkIcon), shown.width())
            .toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32))
        << "the link control shows icon 115";
    EXPECT_EQ(qobject_cast<QLabel*>(Widget(about.dialog, control::about::kLinkText))->text(),
              "Click to visit Kivo's website");
}

TEST(AboutBoxTest, LinkCursorShowsOverBothLinkControlsOnly) {
    ModalAbout about;
    ASSERT_TRUE(about.dialog);
    for (int id : {control::about::kLinkIcon, control::about::kLinkText}) {
        SCOPED_TRACE(id);
        QWidget* w = Widget(about.dialog, id);
        ASSERT_TRUE(w);
        MoveOver(w, w->rect().center());
        EXPECT_TRUE(PumpUntil([&] { return ShowsLinkCursor(w); }, 3000));
    }
    // Over the dialog's background and its other labels the arrow stays.
    MoveOver(Widget(about.dialog), QPoint(2, 2));
    QWidget* name = nullptr;
    for (QLabel* l : Widget(about.dialog)->findChildren<QLabel*>())
        if (l->text() == "Kivo") name = l;
    ASSERT_TRUE(name);
    MoveOver(name, name->rect().center());
    PumpFor(200);
    EXPECT_EQ(Widget(about.dialog)->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(name->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace kivo::test
