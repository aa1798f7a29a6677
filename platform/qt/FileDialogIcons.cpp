#include "platform/qt/FileDialogIcons.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

namespace kivo::platform::qt {

FileDialogIcons::FileDialogIcons()
    : computer_(QFileIconProvider::icon(Computer)),
      desktop_(QFileIconProvider::icon(Desktop)),
      trashcan_(QFileIconProvider::icon(Trashcan)),
      network_(QFileIconProvider::icon(Network)),
      drive_(QFileIconProvider::icon(Drive)),
      folder_(QFileIconProvider::icon(Folder)),
      file_(QFileIconProvider::icon(File)) {}

QIcon FileDialogIcons::icon(IconType type) const {
    switch (type) {
        case Computer:
            return computer_;
        case Desktop:
            return desktop_;
        case Trashcan:
            return trashcan_;
        case Network:
            return network_;
        case Drive:
            return drive_;
        case Folder:
            return folder_;
        case File:
            break;
    }
    return file_;
}

QIcon FileDialogIcons::icon(const QFileInfo& info) const {
    if (info.isRoot()) return drive_;
    return info.isDir() ? folder_ : file_;
}

QString FileDialogIcons::type(const QFileInfo& info) const {
    if (info.isRoot()) return QCoreApplication::translate("QAbstractFileIconProvider", "Drive");
    if (info.isDir()) return QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
    if (!info.isFile()) return QStringLiteral("Special file");  // a device, FIFO or socket
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

FileDialogIcons& FileDialogIcons::Shared() {
    static FileDialogIcons* shared = new FileDialogIcons;  // never deleted, see above
    return *shared;
}

}  // namespace kivo::platform::qt
