// The entry points of libTholmir.so. Each refuses a record of another size
// and lets no exception out. The wizard works on the caller's record in
// place; whatever happens, the record leaves without a hand-over pointer.
#include "ui/OKVEDEdForms.h"
#include "ui/VarMgrFrames.h"
#include "ui/WizardLibraries.h"

#include "entryguards/EntryGuards.h"
#include "core/MessageService.h"
#include "core/VariantWizardRecords.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>

#include <cstring>
#include <exception>
#include <type_traits>

// The entries the program looks up by name, of the types it calls them by.
extern "C" {
Q_DECL_EXPORT bool InitDLL(TZorvProjectInfoStruct *I);
Q_DECL_EXPORT qint32 CreateAndShowWizard(TProjectCreateStruct *P, quint8 Mode);
Q_DECL_EXPORT bool DestroyWizard();
Q_DECL_EXPORT bool SelectOkved(quint8 *Buffer);
}
static_assert(std::is_same_v<decltype(&InitDLL), TInitDLLProc>);
static_assert(std::is_same_v<decltype(&CreateAndShowWizard), TCreateAndShowWizardProc>);
static_assert(std::is_same_v<decltype(&DestroyWizard), TDestroyWizardProc>);
static_assert(std::is_same_v<decltype(&SelectOkved), TSelectOkvedProc>);

using namespace Qt::StringLiterals;

namespace {

template <class Result, class Body>
Result Guarded(Result Failed, Body &&Run)
{
    return GuardedEntry(Failed, u"Непредвиденная ошибка мастера вариантов"_s, std::forward<Body>(Run));
}

QWidget *Owner()
{
    return WizardLibrary().AppWindow.data();
}

// The buffer's two texts in the records' own UTF-16 form, copied in and out
// (the buffer promises no alignment).
using TOkvedCodeText = TKvorWideArray<kSelectOkvedCodeUnits>;
using TOkvedTitleText = TKvorWideArray<kSelectOkvedTitleUnits>;

template <class Text>
QString ReadText(const quint8 *At)
{
    Text text;
    std::memcpy(&text, At, sizeof text);
    return text.Get();
}

template <class Text>
void WriteText(quint8 *At, const QString &Value)
{
    Text text;
    text.Set(Value);
    std::memcpy(At, &text, sizeof text);
}

} // namespace

bool InitDLL(TZorvProjectInfoStruct *I)
{
    return Guarded(false, [I] {
        if (!IsZorvProjectInfoStruct(I) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return false;
        TWizardLibrary &library = WizardLibrary();
        library.AppWindow = I->hAppHandle;
        // The caller's text lives only as long as it likes: the library keeps a copy.
        library.HelpFile = I->strHLPFile ? QFile::decodeName(I->strHLPFile) : QString();
        library.ProductCode = quint8(I->nZorvID);
        library.ProgState = quint8(I->nProgState);
        library.FreeWizard();
        return true;
    });
}

qint32 CreateAndShowWizard(TProjectCreateStruct *P, quint8 Mode)
{
    if (!P || P->Size != kProjectCreateStructSize)
        return kWizardCancelled;
    const auto clearReserved = qScopeGuard([P] { P->Reserved = nullptr; });
    return Guarded(kWizardCancelled, [P, Mode] {
        TWizardLibrary &library = WizardLibrary();
        library.FreeWizard();
        auto *wizard = new TwndVarMgrFrm(Owner(), Mode, P);
        library.Wizard = wizard;
        wizard->InitializeWizard();
        if (wizard->exec() != QDialog::Accepted)
            return kWizardCancelled;
        return Mode != 0 ? kWizardChanged : kWizardDefinedNew;
    });
}

bool DestroyWizard()
{
    return Guarded(false, [] {
        TWizardLibrary &library = WizardLibrary();
        library.FreeWizard();
        library.AppWindow = nullptr;
        return true;
    });
}

bool SelectOkved(quint8 *Buffer)
{
    if (!Buffer)
        return false;
    return Guarded(false, [Buffer] {
        QString code = ReadText<TOkvedCodeText>(Buffer + kSelectOkvedCodeOffset);
        QString title;
        bool chosen = false;
        {
            TOkvedEdDlg picker(Owner());
            chosen = picker.Execute(skOKVED, code, title);
        }
        if (chosen) {
            WriteText<TOkvedCodeText>(Buffer + kSelectOkvedCodeOffset, code);
            WriteText<TOkvedTitleText>(Buffer + kSelectOkvedTitleOffset, title);
        }
        QApplication::processEvents();
        return chosen;
    });
}
