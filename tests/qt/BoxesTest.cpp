// Message boxes and file dialogs: never blocking the GUI, answered by the user or in advance.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "HostTestSupport.h"

namespace kivo::platform::qt::test {
namespace {

QMessageBox* OpenBox(const QString& text) {
    QMessageBox* found = nullptr;
    SpinUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text() == text)
                found = b;
        return found != nullptr;
    });
    return found;
}

using Boxes = HostTest;

TEST_F(Boxes, AnotherGameGoesOnWhileOneWaitsInABox) {
    GameThread a(*host_), b(*host_);
    const WindowHandle wa = MakeWindow(a);
    std::atomic<int> answer{-1};
    a.Start([&] {
        answer = host_->MessageBox(wa, "This file already exists. Overwrite?", "Question from Kivo",
                                   MB_YESNO | MB_ICONQUESTION);
    });
    QMessageBox* box = OpenBox("This file already exists. Overwrite?");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Question from Kivo");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), host_->WidgetOf(wa));

    // Game b makes a window and asks questions that need the GUI's answer.
    const WindowHandle wb = MakeWindow(b, 300, 200);
    const Rect r = b.Run([&] { return host_->GetClientRect(wb); });
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(b.Run([&] { return host_->GetWindowText(wb); }), "KivoGame0");
    EXPECT_EQ(answer.load(), -1);

    box->button(QMessageBox::No)->click();
    ASSERT_TRUE(SpinUntil([&] { return answer != -1; }));
    EXPECT_EQ(answer.load(), IDNO);
}

TEST_F(Boxes, SystemModalBoxWithoutOwnerStaysOnTop) {
    GameThread game(*host_);
    std::atomic<int> answer{-1};
    game.Start([&] {
        answer = host_->MessageBox(kNoWindow, "Error: bad - thrown at line 3 in file Game",
                                   "Error:", MB_OK | MB_SYSTEMMODAL);
    });
    QMessageBox* box = OpenBox("Error: bad - thrown at line 3 in file Game");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    box->close();  // closed without a button: OK is what that means here
    ASSERT_TRUE(SpinUntil([&] { return answer != -1; }));
    EXPECT_EQ(answer.load(), IDOK);
}

TEST_F(Boxes, BoxOnTheGuiThreadWaitsWithTheEventLoopRunning) {
    GameThread game(*host_);
    int answer = -1;
    QTimer::singleShot(0, [&] {
        // While the GUI thread waits in its box, a game thread still gets answers.
        EXPECT_EQ(game.Run([&] { return host_->GetSystemMetrics(SM_CXSCREEN) > 0; }), true);
        QMessageBox* box = OpenBox("Are you sure you wish to uninstall Kivo?");
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    });
    answer = host_->MessageBox(kNoWindow, "Are you sure you wish to uninstall Kivo?",
                               "Question from Kivo", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDYES);
}

TEST_F(Boxes, AnswersGivenInAdvanceAreUsedAndRecorded) {
    GameThread game(*host_);
    host_->Answers().PushBox(IDYES);
    host_->Answers().PushFile("/tmp/a.kivogame");
    host_->Answers().PushFile("");
    host_->Answers().PushFile(std::string(1100, 'x'));
    FileDialogRequest open;
    open.title = "Open Kivo Game File ...";
    open.fileName = "KivoGame0";
    open.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    const auto [box, chosen, cancelled, tooLong] = game.Run([&] {
        const int b = host_->MessageBox(kNoWindow, "Overwrite?", "Question from Kivo", MB_YESNO);
        const FileDialogResult first = host_->GetOpenFileName(open);
        const FileDialogResult second = host_->GetSaveFileName(open);
        const FileDialogResult third = host_->GetOpenFileName(open);
        return std::tuple(b, first, second, third);
    });
    EXPECT_EQ(box, IDYES);
    EXPECT_TRUE(chosen.chosen);
    EXPECT_EQ(chosen.path, "/tmp/a.kivogame");
    EXPECT_FALSE(cancelled.chosen);
    EXPECT_FALSE(cancelled.error);
    EXPECT_FALSE(tooLong.chosen);
    EXPECT_TRUE(tooLong.error);  // does not fit the 1024-byte buffer
    const auto asked = host_->Answers().History();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].caption, "Question from Kivo");
    EXPECT_EQ(asked[1].kind, AutoAnswers::Asked::Kind::OpenFile);
    EXPECT_EQ(asked[1].caption, "Open Kivo Game File ...");
    EXPECT_EQ(asked[1].text, "KivoGame0");
    EXPECT_EQ(asked[2].kind, AutoAnswers::Asked::Kind::SaveFile);
}

TEST_F(Boxes, OpenDialogOffersTheFiltersAndReturnsTheChosenPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("game1.kivogame");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    FileDialogRequest request;
    request.owner = w;
    request.filters = {{"Kivo Game files", "*.kivogame"}, {"All files", "*.*"}};
    request.initialDirectory = dir.path().toStdString();
    request.fileName = "game1.kivogame";
    request.title = "Open Kivo Game File ...";
    request.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    request.defaultExtension = "kivogame";
    std::atomic<bool> done{false};
    FileDialogResult result;
    game.Start([&] {
        result = host_->GetOpenFileName(request);
        done = true;
    });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(t); d && d->isVisible()) dialog = d;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->windowTitle(), "Open Kivo Game File ...");
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"Kivo Game files (*.kivogame)", "All files (*)"}));
    EXPECT_EQ(dialog->selectedNameFilter(), "Kivo Game files (*.kivogame)");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->defaultSuffix(), "kivogame");
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.path, path.toStdString());

    // Cancelled: no path and no error.
    done = false;
    game.Start([&] {
        result = host_->GetSaveFileName(request);
        done = true;
    });
    dialog = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(t); d && d->isVisible()) dialog = d;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    dialog->reject();
    ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
    EXPECT_FALSE(result.chosen);
    EXPECT_FALSE(result.error);
}

TEST_F(Boxes, ABoxThatGoesWithItsOwnerStillAnswersTheWaitingThread) {
    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    std::atomic<int> answer{-1};
    game.Start([&] { answer = host_->MessageBox(w, "Gone soon", "Question from Kivo", MB_YESNO); });
    ASSERT_NE(OpenBox("Gone soon"), nullptr);
    delete host_->WidgetOf(w);  // the owner's widgets go away under the box
    ASSERT_TRUE(SpinUntil([&] { return answer != -1; }));
    EXPECT_EQ(answer.load(), IDNO);
}

}  // namespace
}  // namespace kivo::platform::qt::test
