#pragma once
// The registry of data window classes by view kind. Each window class is
// registered once at start-up under its 16-bit kind; the rest of the program
// names windows by kind only, and the view manager turns a kind into a window
// through this registry. Entries keep registration order; lookups by kind
// answer the first registration, lookups by name ignore case.

#include "core/Exceptions.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <memory>
#include <utility>

class TPrimaryForm;
class TViewLink;

KVOR_DECLARE_EXCEPTION(EViewRegistrationError, Exception)
// Raised by reflector windows whose row list cannot be made; the view manager
// catches it.
KVOR_DECLARE_EXCEPTION(EReflexCrtError, Exception)

// The virtual constructor of a window class: Create (ViewLink, kind).
using TViewFactory = TPrimaryForm *(*)(TViewLink *AViewLink, quint16 AViewKind);

struct TViewClass {
    QString Name;          // upper case
    TViewFactory Create = nullptr;
};

// Registers a window class under a kind (and its name with the class
// registry). A name registered before is refused with EStringListError.
void RegisterView(const QString &AClassName, TViewFactory AFactory, quint16 AViewKind);
// One window class of a subsystem's table of windows.
struct TViewTableEntry {
    const char *Name;
    TViewFactory Create;
    quint16 Kind;
};
// Registers the windows of a subsystem's table in its order. An entry
// registered before under the same name, class and kind is passed over, so
// that a table may run again; another entry under a name taken is refused
// as RegisterView refuses it.
void RegisterViews(std::initializer_list<TViewTableEntry> Views);
// The class of the first registration of a kind; EViewRegistrationError
// "Класс просмотра с дескриптором %d не зарегистрирован" when there is none,
// "Класс просмотра %s не зарегистрирован" when the registered name has no
// data window class behind it (after a message box when the class registry
// does not know the name).
TViewClass GetViewClass(quint16 AViewKind);
// The kinds registered, in registration order, each once.
QList<quint16> RegisteredViewKinds();
// A new window of a kind attached to the link.
TPrimaryForm *CreateViewOfKind(TViewLink *AViewLink, quint16 AViewKind);

// Constructs a window and runs its creation step (PrimaryForms.h). A window
// whose creation raises is freed (it leaves its link) and the error goes on
// to the caller: nothing half-built stays open.
template <class TForm, class... TArgs>
TForm *MakeView(TArgs &&...Args)
{
    std::unique_ptr<TForm> form(new TForm(std::forward<TArgs>(Args)...));
    form->AfterConstruction();
    return form.release();
}

// Helper for RegisterView: the factory of a class with the standard constructor.
template <class TForm>
TPrimaryForm *CreateViewInstance(TViewLink *AViewLink, quint16 AViewKind)
{
    return MakeView<TForm>(AViewLink, AViewKind);
}
