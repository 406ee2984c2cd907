/*
 * Finds the files of pages shipped with the program. A folder named "pages" beside the program is
 * preferred when it exists, otherwise the compiled-in TARVIO_INSTALLED_PAGES path relative to the
 * program's folder. shippedPage uses an override folder instead while setShippedPagesFolder has
 * set a non-empty one.
 */
#include "shipped_pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarvio {
namespace {

QString &folderOverride() {
    // One string for the whole process, created on first use; empty means no override.
    static QString folder;
    return folder;
}

}  // namespace

QString shippedPagesFolderFor(const QString &programDir) {
    const QString beside = programDir + QLatin1String("/pages");
    if (QFileInfo(beside).isDir()) return beside;
    // TARVIO_INSTALLED_PAGES: the pages' folder relative to the installed executable's.
    return QDir::cleanPath(programDir + QLatin1Char('/') + QLatin1String(TARVIO_INSTALLED_PAGES));
}

QString shippedPage(const QString &name) {
    // The folder is looked up on every call, so a "pages" folder appearing later is found.
    const QString folder = folderOverride().isEmpty() ? shippedPagesFolderFor(QCoreApplication::applicationDirPath())
                                                      : folderOverride();
    return folder + QLatin1Char('/') + name;
}

QString setShippedPagesFolder(const QString &folder) {
    QString previous = folderOverride();
    folderOverride() = folder;
    return previous;
}

}  // namespace tarvio
