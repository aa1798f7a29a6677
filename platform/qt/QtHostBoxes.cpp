// Message boxes, file dialogs, dropped files and the cursor of the Qt window host. Boxes and
// file dialogs open without a nested loop on the GUI thread; the asking thread waits for the
// answer, so one game's box never holds up another game.
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include "platform/host/WindowModel.h"
#include "platform/qt/FileDialogIcons.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/HostRecord.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtWindowHost.h"

namespace kivo::platform::qt {

namespace {

// A box or dialog placed over its game's window once it knows its size, before it is mapped
// (a window manager then keeps the position the program asked for).
template <class Base>
class Centred : public Base {
  public:
    template <class... Args>
    explicit Centred(std::function<QPoint(QSize)> place, Args&&... args)
        : Base(std::forward<Args>(args)...), place_(std::move(place)) {}

  protected:
    void showEvent(QShowEvent* event) override {
        Base::showEvent(event);
        if (place_ && !event->spontaneous()) this->move(place_(this->frameGeometry().size()));
    }

  private:
    std::function<QPoint(QSize)> place_;
};

QMessageBox::StandardButtons ButtonsOf(std::uint32_t style) {
    switch (style & 0xF) {
        case 1:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case 3:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MB_YESNO:
            return QMessageBox::Yes | QMessageBox::No;
        case 5:
            return QMessageBox::Retry | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(std::uint32_t style) {
    switch (style & 0xF0) {
        case 0x10:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

int ResultOf(QMessageBox::StandardButton b, std::uint32_t style) {
    switch (b) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Retry:
            return 4;
        default:
            return host::DefaultBoxAnswer(style);  // closed without a button
    }
}

// "*.*" means every file, as the original platform reads it.
QString QtPatterns(const std::string& pattern) {
    QStringList out;
    for (const QString& p : QString::fromLocal8Bit(pattern.c_str()).split(';', Qt::SkipEmptyParts))
        out << (p.trimmed() == "*.*" ? QStringLiteral("*") : p.trimmed());
    return out.join(' ');
}

}  // namespace

int QtWindowHost::ShowBox(WindowHandle owner, const std::string& text, const std::string& caption,
                          std::uint32_t style) {
    const QString t = QString::fromLocal8Bit(text.c_str());
    const QString c = QString::fromLocal8Bit(caption.c_str());
    auto ownerRecord = Find(owner);
    const ThreadId asking = CurrentThreadId();
    return AwaitOnGui<int>([this, ownerRecord, owner, asking, t, c,
                            style](std::function<void(int)> reply) {
        QWidget* parent =
            ownerRecord && Gui(ownerRecord).widget ? Gui(ownerRecord).widget->window() : nullptr;
        // Over the asking game's window, also when the box has no owner.
        auto place = [this, owner, asking](QSize size) {
            const Rect at = PlaceCentred(owner, asking, size.width(), size.height());
            return QPoint(at.left, at.top);
        };
        auto* box = new Centred<QMessageBox>(place, IconOf(style), c, t, ButtonsOf(style), parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
        if (style & MB_SYSTEMMODAL)
            box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
        QObject::connect(box, &QMessageBox::finished, box, [box, style, reply](int) {
            reply(ResultOf(box->standardButton(box->clickedButton()), style));
        });
        // Gone with its owner window before anyone answered: as if closed without a button.
        QObject::connect(box, &QObject::destroyed,
                         [style, reply] { reply(ResultOf(QMessageBox::NoButton, style)); });
        box->open();
    });
}

std::string QtWindowHost::AskFile(const FileDialogRequest& request, bool save) {
    auto ownerRecord = Find(request.owner);
    const ThreadId asking = CurrentThreadId();
    return AwaitOnGui<std::string>([this, ownerRecord, asking, request,
                                    save](std::function<void(std::string)> reply) {
        QWidget* parent =
            ownerRecord && Gui(ownerRecord).widget ? Gui(ownerRecord).widget->window() : nullptr;
        auto place = [this, owner = request.owner, asking](QSize size) {
            const Rect at = PlaceCentred(owner, asking, size.width(), size.height());
            return QPoint(at.left, at.top);
        };
        QStringList filters;
        for (const FileFilter& f : request.filters)
            filters << QString::fromLocal8Bit(f.description.c_str()) + " (" +
                           QtPatterns(f.pattern) + ")";
        const QString dir = request.initialDirectory.empty()
                                ? QDir::currentPath()
                                : QString::fromLocal8Bit(request.initialDirectory.c_str());
        // Made on the root folder and given the provider that reads no file before it lists
        // the folder asked for; always Qt's own dialog, so that its model is that one.
        auto* dialog = new Centred<QFileDialog>(
            place, parent, QString::fromLocal8Bit(request.title.c_str()), QDir::rootPath());
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setIconProvider(&FileDialogIcons::Shared());
        dialog->setDirectory(dir);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog->selectNameFilter(filters[request.filterIndex - 1]);
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(!save && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
        if (!(request.flags & OFN_OVERWRITEPROMPT))
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.defaultExtension.empty())
            dialog->setDefaultSuffix(QString::fromLocal8Bit(request.defaultExtension.c_str()));
        if (!request.fileName.empty())
            dialog->selectFile(QString::fromLocal8Bit(request.fileName.c_str()));
        dialog->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, reply](int result) {
            const QStringList files = dialog->selectedFiles();
            if (result != QDialog::Accepted || files.isEmpty()) {
                reply(std::string());
                return;
            }
            reply(QDir::toNativeSeparators(files.first()).toLocal8Bit().toStdString());
        });
        QObject::connect(dialog, &QObject::destroyed, [reply] { reply(std::string()); });
        dialog->open();
    });
}

// ---- The cursor ---------------------------------------------------------------------------

Point QtWindowHost::GetCursorPos() {
    return CallOnGui([] {
        const QPoint p = QCursor::pos();
        return Point{p.x(), p.y()};
    });
}

}  // namespace kivo::platform::qt
