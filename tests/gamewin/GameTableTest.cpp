// The game table's end with a game whose thread waits in a real message box: it is left to the
// process end after three seconds.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>
#include <string>

#include "GameWinSupport.h"
#include "resources/Ids.h"

namespace kivo::test {
namespace {

TEST(GameTable, AGameThatWillNotEndIsLeftToTheProcessEndAfterThreeSeconds) {
    TableRun run;
    // A game whose frame fails: its "Error:" box waits for the user, and so does its thread.
    platform::MemoryDisplayDriver memory;
    platform::DisplayDriver& previous = platform::Display();
    platform::InstallDisplay(&memory);
    run.table.OpenGame(1, nullptr);
    Game* stuck = run.table.At(0);
    ASSERT_TRUE(TableRun::WaitStarted(stuck));
    platform::InstallDisplay(&previous);
    memory.FailNext("Offscreen.Lock", platform::DDERR_GENERIC, 1000);
    PostCommand(stuck, command::kPauseGame);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        return box != nullptr;
    }));
    EXPECT_EQ(box->windowTitle(), "Error:");

    const auto start = std::chrono::steady_clock::now();
    run.table.DestroyAll();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_TRUE(run.table.LeftRunning());
    EXPECT_EQ(run.table.At(0), nullptr);
    EXPECT_TRUE(stuck->Abandoned());

    // Answered at last, the thread ends on its own; the object was left alive for it.
    box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
    ASSERT_TRUE(PumpUntil([&] { return stuck->ThreadEnded(); }));
    EXPECT_EQ(stuck->ExitCode.load(), 1);
    delete stuck;
}

}  // namespace
}  // namespace kivo::test
