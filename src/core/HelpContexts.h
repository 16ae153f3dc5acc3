#pragma once
// Help topics of windows and the folder of text exports. Help pages are HTML
// files "help/<context>.html" beside the program; when a page is missing the
// user is told that help is not installed.

#include "core/CalcTypes.h"

#include <QString>
#include <functional>

// The help context of the text export dialog.
inline constexpr int kTextExportHelpContext = 80618;

// The help topic of a window from its view kind and its variant (fact or plan,
// kind of activity, union or single); 0 means no particular topic. The second
// argument is not used.
int GetViewHelpContext(int viewKind, int unused, bool isFact, TCalcType entType, bool isUnion);

// "<program folder>/help/<context>.html"; the contents page for context 0.
QString HelpPagePath(int context);
// "<program folder>/help/<topic>.html" for a topic named by a keyword.
QString HelpTopicPagePath(const QString &topic);
// Opens a help page; the program installs one that hands the page to the
// desktop. Returns false when the page could not be opened.
using THelpPageOpener = std::function<bool(const QString &path)>;
THelpPageOpener SetHelpPageOpener(THelpPageOpener opener);
// Shows the help of a context: the page when it exists and opens, else a
// message that help is not installed. Returns true when a page was opened.
bool ShowHelpContext(int context);
// The same for a topic named by a keyword, and for a page path.
bool ShowHelpTopic(const QString &topic);
bool ShowHelpPage(const QString &path);
QString HelpNotInstalledText();

// The section and key of the text export folder in Settings.ini.
QString TextExportSection();
QString TextExportFolderKey();
// The stored folder of text exports, else the user's documents folder.
QString GetTextExportFolder();
void SetTextExportFolder(const QString &folder);
// Remembers the folder of a file the user chose for a text export.
void RememberTextExportFile(const QString &fileName);
