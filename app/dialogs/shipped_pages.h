// The pages shipped with the program: the help and the browser window's home and updates pages,
// in the folder "pages" beside the program's executable (as built), or in the program's data
// folder under the install prefix (as installed: share/tarvio/pages beside bin/).
#pragma once

#include <QString>

namespace tarvio {

inline constexpr char kHelpPage[] = "HelpTarvio.html";
inline constexpr char kHomePage[] = "home.html";
inline constexpr char kUpdatesPage[] = "updates.html";

// The folder of the shipped pages for a program in `programDir`.
QString shippedPagesFolderFor(const QString &programDir);
// Full path of a shipped page.
QString shippedPage(const QString &name);
// The pages are taken from `folder` from now on (for tests); empty returns to the program's own
// folder. Returns the previous setting.
QString setShippedPagesFolder(const QString &folder);

}  // namespace tarvio
