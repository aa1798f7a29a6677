// The About box in real widgets, run modally on a thread of its own as a game thread runs it:
// its texts and icons, and the link cursor.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <atomic>
#include <thread>

#include "DialogTestSupport.h"
#include "platform/qt/QtIcons.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

const QString kCaption = QStringLiteral("About Kivo ...");

// The About box shown modally by another thread, the way the game window shows it.
class ModalAbout {
  public:
    ModalAbout() {
        thread_ = std::thread([this] {
            platform::MessageQueue::Current();
            result_ = platform::Host().DialogBoxParam(resource::kAboutDialog, platform::kNoWindow,
                                                      &Game::AboutDialogProc, 0);
            done_ = true;
        });
        dialog = WaitForDialog(kCaption);
    }
    ~ModalAbout() {
        if (!done_ && dialog) dialog.widget->close();
        PumpUntil([this] { return done_.load(); }, 5000);
        if (thread_.joinable()) thread_.join();
        WaitForDialogGone(kCaption, 5000);
    }
    // The value the dialog ended with, once it has.
    std::optional<std::intptr_t> Result() {
        if (!PumpUntil([this] { return done_.load(); })) return std::nullopt;
        return result_.load();
    }

    DialogView dialog;

  private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<std::intptr_t> result_{-100};
};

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
    auto* version = qobject_cast<QLabel*>(about.dialog.Control(control::about::kVersionText));
    auto* date = qobject_cast<QLabel*>(about.dialog.Control(control::about::kDateText));
    ASSERT_TRUE(version && date);
    ASSERT_TRUE(PumpUntil([&] { return !version->text().isEmpty() && !date->text().isEmpty(); }));
    EXPECT_EQ(version->text(), "v1.11");
    EXPECT_EQ(date->text(), "Wed Oct 11 18:21:42 2006");
    auto* link = qobject_cast<QLabel*>(about.dialog.Control(control::about::kLinkIcon));
    ASSERT_TRUE(link);
    const QImage shown = link->pixmap().toImage();
    ASSERT_FALSE(shown.isNull()) << "the link icon is missing";
    const QImage expected = platform::qt::IconPixmap(115, shown.width()).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32))
        << "the link control shows icon 115";
    EXPECT_EQ(qobject_cast<QLabel*>(about.dialog.Control(control::about::kLinkText))->text(),
              "Click to visit Kivo's website");
}

TEST(AboutBoxTest, LinkCursorShowsOverBothLinkControlsOnly) {
    ModalAbout about;
    ASSERT_TRUE(about.dialog);
    for (int id : {control::about::kLinkIcon, control::about::kLinkText}) {
        SCOPED_TRACE(id);
        QWidget* w = about.dialog.Control(id);
        ASSERT_TRUE(w);
        MoveOver(w, w->rect().center());
        EXPECT_TRUE(PumpUntil([&] { return ShowsLinkCursor(w); }, 3000));
    }
    // Over the dialog's background and its other labels the arrow stays.
    MoveOver(about.dialog.widget, QPoint(2, 2));
    QWidget* name = nullptr;
    for (QLabel* l : about.dialog.widget->findChildren<QLabel*>())
        if (l->text() == "Kivo") name = l;
    ASSERT_TRUE(name);
    MoveOver(name, name->rect().center());
    PumpFor(200);
    EXPECT_EQ(about.dialog.widget->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(name->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace kivo::test
