// The file dialogs never read a file to describe it: a folder listed in either dialog, as the
// player types its path, is named and typed from the directory alone, so no file whose read
// never answers (/proc/kmsg as root, a descriptor under /proc/self/fd/) can stop the GUI thread.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "platform/qt/FileDialogIcons.h"

namespace kivo::platform::qt::test {
namespace {

// The names of the files opened in a folder since the watch began (the folder's own opening,
// which carries no name, is left out).
class OpenWatch {
  public:
    explicit OpenWatch(const std::string& dir) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    std::vector<std::string> Opened() {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) opened_.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opened_;
    }

  private:
    int fd_ = -1;
    std::vector<std::string> opened_;
};

QFileDialog* VisibleFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

using FileDialogSafety = HostTest;

TEST_F(FileDialogSafety, TypingAFolderIntoEitherDialogOpensNoFileInIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // Files whose names tell nothing, so that a type found from contents would open them.
    std::ofstream(folder + "/plain") << "#!/bin/sh\necho hello\n";
    std::ofstream(folder + "/saved.kivogame") << "Kivo";
    std::ofstream(folder + "/notes.txt") << "text";
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);

    GameThread game(*host_);
    const WindowHandle w = MakeWindow(game);
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save dialog" : "open dialog");
        OpenWatch watch(folder);
        ASSERT_TRUE(watch.Ok());
        FileDialogRequest request;
        request.owner = w;
        request.filters = {{"Kivo Game files", "*.kivogame"}, {"All files", "*.*"}};
        request.initialDirectory = QDir::tempPath().toStdString();
        std::atomic<bool> done{false};
        game.Start([&] {
            if (save)
                host_->GetSaveFileName(request);
            else
                host_->GetOpenFileName(request);
            done = true;
        });
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(SpinUntil([&] { return (dialog = VisibleFileDialog()) != nullptr; }));
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->iconProvider(), &FileDialogIcons::Shared());
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, dir.path() + QLatin1Char('/'));

        // Wait until the model has described every file of the folder (its type column).
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const auto typeOf = [&](const char* name) {
            const QModelIndex index = model->index(dir.filePath(QString::fromLatin1(name)), 2);
            return model->data(index).toString();
        };
        ASSERT_TRUE(SpinUntil([&] {
            for (const char* name : {"plain", "saved.kivogame", "notes.txt", "pipe"})
                if (typeOf(name).isEmpty()) return false;
            return true;
        }));
        EXPECT_EQ(typeOf("pipe").toStdString(), "Special file");
        EXPECT_EQ(watch.Opened(), std::vector<std::string>{});

        dialog->reject();
        ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
    }
}

}  // namespace
}  // namespace kivo::platform::qt::test
