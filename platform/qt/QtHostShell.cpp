// Opening documents and web addresses with the desktop's default action.
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/qt/GuiCall.h"
#include "platform/qt/QtWindowHost.h"

namespace kivo::platform::qt {

bool QtWindowHost::OpenWithDesktop(const std::string& target) {
    const QString text = QString::fromLocal8Bit(target.c_str());
    // An absolute URL ("file:", "https:") as it is; anything else names a local file.
    const QUrl parsed(text, QUrl::StrictMode);
    const bool isUrl = parsed.isValid() && parsed.scheme().size() > 1;
    const QUrl url = isUrl ? parsed : QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    return CallOnGui([url] { return QDesktopServices::openUrl(url); });
}

}  // namespace kivo::platform::qt
