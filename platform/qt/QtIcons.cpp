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

const char* IconBaseName(int resourceId) {
    switch (resourceId) {
        case kProgramIconResource:
            return "kivo";
        case kLinkIconResource:
            return "kivo-file";
        default:
            return nullptr;
    }
}

QString IconPath(const char* base, int size) {
    return QStringLiteral(":/kivo/icons/%1-%2.png").arg(QLatin1String(base)).arg(size);
}

}  // namespace

QIcon IconForResource(int resourceId) {
    RegisterIconResources();
    const char* base = IconBaseName(resourceId);
    if (!base) return {};
    QIcon icon;
    for (const int size : kSizes) {
        const QString path = IconPath(base, size);
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
    }
    return icon;
}

QPixmap IconPixmap(int resourceId, int size) {
    if (size <= 0) return {};
    const QIcon icon = IconForResource(resourceId);
    if (icon.isNull()) return {};
    QPixmap pixmap = icon.pixmap(QSize(size, size));
    if (!pixmap.isNull() && pixmap.size() != QSize(size, size))
        pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

std::optional<int> IconResourceFromText(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const long id = std::strtol(text, &end, 10);
    if (*end != '\0' || id <= 0 || id > 0xFFFF) return std::nullopt;
    if (!IconBaseName(static_cast<int>(id))) return std::nullopt;
    return static_cast<int>(id);
}

std::optional<QCursor> CursorForResource(int resourceId) {
    RegisterIconResources();
    if (resourceId != kLinkCursorId) return std::nullopt;
    const QPixmap pixmap(QStringLiteral(":/kivo/icons/link-cursor.png"));
    if (pixmap.isNull()) return std::nullopt;
    return QCursor(pixmap, kLinkCursorHotX, kLinkCursorHotY);
}

}  // namespace kivo::platform::qt
