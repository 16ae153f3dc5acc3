#pragma once
// Each subsystem registers its persistent classes from one list, its
// Register...Classes() function, which first calls the lists of the
// subsystems it builds on and then registers its table of classes
// (RegisterKvorClasses). The order of the entries changes nothing a stream
// sees: a class registered again changes nothing, a name taken by another
// class is refused, and each section's row classes are named once. While a
// list runs it names itself here, and the class registry notes, for every
// class registered, the list that registered it: a class that two lists
// register, or that a list registers for a subsystem below it, shows up in
// the tests as a class with two lists.

#include <QHash>
#include <QString>
#include <QStringList>

// Names the running list for as long as it lives; lists nest.
class TKvorClassList
{
public:
    explicit TKvorClassList(const char *Name);
    ~TKvorClassList();
    TKvorClassList(const TKvorClassList &) = delete;
    TKvorClassList &operator=(const TKvorClassList &) = delete;

private:
    const char *FOuter;
};

// The list that runs now; null outside every list.
const char *CurrentKvorClassList();

// Notes that the running list registered the class of that name (nothing
// outside every list). The registry calls it for each registration.
void NoteKvorClassInList(const QString &Name);

// The lists that registered each class, by the class's name in capitals.
QHash<QString, QStringList> KvorClassLists();
