// The icons and type names of the file dialogs' file-system model, found without opening any
// file. Qt's own provider names a file's type from its contents: the model asks for it on the
// GUI thread as a folder's listing arrives, and reading a file that never answers (/proc/kmsg,
// or a descriptor under /proc/self/fd/ that leads to one) stops every game's window.
#pragma once

#include <QFileIconProvider>
#include <QIcon>

namespace kivo::platform::qt {

class FileDialogIcons final : public QFileIconProvider {
  public:
    // On the GUI thread: the icons are taken from the style once, so that the model's own thread
    // only copies them.
    FileDialogIcons();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    // The type a file's name gives ("Folder" for a folder, the kind of a special file); never
    // its contents.
    QString type(const QFileInfo& info) const override;

    // The one provider of the process's file dialogs, made on first use on the GUI thread and
    // kept for the process's life (a dialog's model may still use it while the dialog goes).
    static FileDialogIcons& Shared();

  private:
    QIcon computer_, desktop_, trashcan_, network_, drive_, folder_, file_;
};

}  // namespace kivo::platform::qt
