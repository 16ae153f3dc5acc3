/*
 * Keeps the running list's name in one shared pointer and records, per class, which lists
 * registered it.
 */
#include "core/ClassLists.h"

namespace {

const char *&CurrentList()
{
    static const char *current = nullptr;
    return current;
}

QHash<QString, QStringList> &Lists()
{
    static QHash<QString, QStringList> lists;
    return lists;
}

} // namespace

TKvorClassList::TKvorClassList(const char *Name) : FOuter(CurrentList())
{
    // The outer name is already saved in FOuter, so nested guards must end in reverse order.
    CurrentList() = Name;
}

TKvorClassList::~TKvorClassList()
{
    CurrentList() = FOuter;
}

const char *CurrentKvorClassList()
{
    return CurrentList();
}

void NoteKvorClassInList(const QString &Name)
{
    const char *list = CurrentList();
    if (!list)
        return;
    QStringList &lists = Lists()[Name.toUpper()];
    const QString name = QString::fromLatin1(list);
    // Registering twice from one list leaves one entry.
    if (!lists.contains(name))
        lists.append(name);
}

QHash<QString, QStringList> KvorClassLists()
{
    return Lists();
}
