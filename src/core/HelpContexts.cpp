/*
 * Maps windows to help topics, topics to HTML pages beside the program, and keeps the folder of
 * text exports in the settings file. Showing help by context or keyword first builds a path, then
 * passes through one function that checks the page, calls the installed opener and falls back to a
 * message. The opener is shared state, replaced through its setter.
 */
#include "core/HelpContexts.h"

#include "core/AppConfig.h"
#include "core/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct FixedContext
{
    int viewKind;
    int context;
};

// Windows whose topic does not depend on the variant. Kinds not listed here
// fall back to the topic of their range.
constexpr std::array<FixedContext, 14> kFixedContexts{{
    {4, 60010}, {7, 60011}, {10, 60001}, {11, 60008}, {97, 90123}, {204, 60010},
    {207, 60011}, {211, 60008}, {221, 60008}, {231, 60008}, {311, 60008}, {333, 60008},
    {372, 60008}, {1001, 10114},
}};

bool ProductionLike(TCalcType t)
{
    return t == etPRODUCTION || t == etAGRO;
}

THelpPageOpener &Opener()
{
    // Built on first use, so an opener can be installed at any point of program start.
    static THelpPageOpener opener;
    return opener;
}

} // namespace

// Looks in three places in turn: kinds whose topic depends on the variant, the fixed table, then
// number ranges. Where a union has its own topic it is tested before the kind of activity, so it
// wins.
int GetViewHelpContext(int viewKind, int /*unused*/, bool isFact, TCalcType entType, bool isUnion)
{
    switch (viewKind) {
    case 2:
        return isFact ? 20001 : 70001;
    case 3:
        return isFact ? 20002 : 70002;
    case 5:
        return entType == etTRADE ? 80004 : 60006;
    case 6:
        if (isUnion)
            return 10295;
        return ProductionLike(entType) ? 60007 : 92493;
    case 18:
        return ProductionLike(entType) ? 60005 : 92482;
    case 26:
    case 85:
        return ProductionLike(entType) ? 70351 : 92490;
    case 101:
        return ProductionLike(entType) ? 70193 : 92823;
    case 150:
        return isFact ? 92863 : 70636;
    case 324:
        return entType == etSERVICE ? 92822 : 92825;
    case 502:
        return entType == etTRADE ? 92834 : 20007;
    case 508:
    case 509:
        return isFact ? 20005 : 39713;
    case 600:
        if (isUnion)
            return 93227;
        return entType == etTRADE ? 70027 : 70025;
    case 603:
        return isUnion ? 93226 : 70026;
    case 800:
        return entType == etSIMPLE ? 12002 : 20023;
    case 1010:
        return entType == etTRADE ? 92867 : 20011;
    default:
        break;
    }
    const auto *fixed = std::find_if(kFixedContexts.begin(), kFixedContexts.end(),
                                     [viewKind](const FixedContext &f) { return f.viewKind == viewKind; });
    if (fixed != kFixedContexts.end())
        return fixed->context;
    // The tests run from the highest range down and rely on that order: 20001 gives 39688, 20000
    // and 15000 give 39715, 14999 gives 20021, and 10000 falls through to 0.
    if (viewKind > 20000)
        return 39688;
    if (viewKind >= 15000)
        return 39715;
    if (viewKind > 10000)
        return 20021;
    return 0;
}

QString HelpPagePath(int context)
{
    return HelpTopicPagePath(context > 0 ? QString::number(context) : u"index"_s);
}

QString HelpTopicPagePath(const QString &topic)
{
    // applicationDirPath needs an application object; without one the current folder stands in.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    return folder + u"/help/"_s + topic + u".html"_s;
}

THelpPageOpener SetHelpPageOpener(THelpPageOpener opener)
{
    // After the swap the parameter holds the previous opener, so a caller can put it back later.
    std::swap(Opener(), opener);
    return opener;
}

QString HelpNotInstalledText()
{
    return u"Справка к программе не установлена."_s;
}

bool ShowHelpContext(int context)
{
    return ShowHelpPage(HelpPagePath(context));
}

bool ShowHelpTopic(const QString &topic)
{
    return ShowHelpPage(HelpTopicPagePath(topic));
}

bool ShowHelpPage(const QString &path)
{
    // The order matters: the opener is tested before the call because calling an empty
    // std::function throws. An opener that returns false also leads to the message.
    if (QFileInfo(path).isFile() && Opener() && Opener()(path))
        return true;
    ShowInfo(HelpNotInstalledText());
    return false;
}

QString TextExportSection()
{
    return u"Text Settings"_s;
}

QString TextExportFolderKey()
{
    return u"Default Text Directory"_s;
}

QString GetTextExportFolder()
{
    const QString stored =
        GetConfigIniFile(kSettingsIni)->ReadString(TextExportSection(), TextExportFolderKey(), QString());
    // An empty stored folder counts as none, so writing an empty one restores the default.
    if (!stored.isEmpty())
        return stored;
    // Never a folder relative to wherever the program happened to start.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void SetTextExportFolder(const QString &folder)
{
    GetConfigIniFile(kSettingsIni)->WriteString(TextExportSection(), TextExportFolderKey(), folder);
}

void RememberTextExportFile(const QString &fileName)
{
    // A relative name is resolved against the current folder first, so the stored folder is
    // absolute.
    SetTextExportFolder(QFileInfo(fileName).absolutePath());
}
