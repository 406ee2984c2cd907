#include "shipped_pages.h"

#include <QCoreApplication>

namespace tarvio {
namespace {

QString &folderOverride() {
    static QString folder;
    return folder;
}

}  // namespace

QString shippedPage(const QString &name) {
    const QString folder = folderOverride().isEmpty()
                               ? QCoreApplication::applicationDirPath() + QLatin1String("/pages")
                               : folderOverride();
    return folder + QLatin1Char('/') + name;
}

QString setShippedPagesFolder(const QString &folder) {
    QString previous = folderOverride();
    folderOverride() = folder;
    return previous;
}

}  // namespace tarvio
