// Icons and cursors from the embedded icons.qrc.
#include "platform/qt/QtIcons.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <mutex>

// The resource file lives in a static library: it must be registered explicitly.
static void RegisterIconResources() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(icons); });
}

namespace kivo::platform::qt {

namespace {

constexpr int kSizes[] = {16, 32, 48, 256};

QString IconPath(const char* base, int size) {
    return QStringLiteral(":/kivo/icons/%1-%2.png").arg(QLatin1String(base)).arg(size);
}

}  // namespace

QIcon IconNamed(const char* image) {
    if (!image || !*image) return {};
    RegisterIconResources();
    QIcon icon;
    for (const int size : kSizes) {
        const QString path = IconPath(image, size);
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
    }
    return icon;
}

QPixmap IconPixmap(const char* image, int size) {
    if (size <= 0) return {};
    const QIcon icon = IconNamed(image);
    if (icon.isNull()) return {};
    QPixmap pixmap = icon.pixmap(QSize(size, size));
    if (!pixmap.isNull() && pixmap.size() != QSize(size, size))
        pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

std::optional<int> IconIdFromText(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const long id = std::strtol(text, &end, 10);
    if (*end != '\0' || id <= 0 || id > 0xFFFF) return std::nullopt;
    return static_cast<int>(id);
}

std::optional<QCursor> CursorFrom(const CursorImage* cursor) {
    if (!cursor || !cursor->image || !*cursor->image) return std::nullopt;
    RegisterIconResources();
    const QPixmap pixmap(QStringLiteral(":/kivo/icons/%1.png").arg(QLatin1String(cursor->image)));
    if (pixmap.isNull()) return std::nullopt;
    return QCursor(pixmap, cursor->hotX, cursor->hotY);
}

}  // namespace kivo::platform::qt
