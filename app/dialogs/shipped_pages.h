// The pages shipped with the program: the help and the browser window's home and updates pages,
// in the folder "pages" beside the program's executable.
#pragma once

#include <QString>

namespace tarvio {

inline constexpr char kHelpPage[] = "HelpTarvio.html";
inline constexpr char kHomePage[] = "home.html";
inline constexpr char kUpdatesPage[] = "updates.html";

// Full path of a shipped page.
QString shippedPage(const QString &name);
// The pages are taken from `folder` from now on (for tests); empty returns to the folder beside
// the program. Returns the previous setting.
QString setShippedPagesFolder(const QString &folder);

}  // namespace tarvio
