#pragma once
// The project manager: the single object that holds the open variants of the
// running program. Each open variant is one entry of its child list and the
// entry's object slot holds the variant's view manager, which owns the variant
// and its windows; the last entry is the current variant. Beside the list it
// keeps what belongs to no variant: the current enterprise, the global
// families and the finance calendar (together the global information file
// InputGlobalInfo.MNG), a 256-element option set, the common settings flags
// and the units-of-measure facade. It routes private messages between the
// variants and their view managers and raises its change event once, at the
// end of every outermost update bracket; that is how the main window learns
// that anything changed.
//
// The manager is model code: it never sees a window. A view manager is a
// command target made by the services the program installs
// (SetProjectManagerServices); everything the manager asks of a view manager
// beyond its messages, and every dialog it shows, goes through those services.
// Tests install scripted ones.

#include "core/FinCalendars.h"
#include "core/KvorHostObjects.h"
#include "core/StringLists.h"

#include <QString>

#include <functional>
#include <memory>

class TCmdTarget;
class TFamilyManager;
class TProject;
class TProjectManager;
class TUnitsGuideDrv;
struct TProjectCreateStruct;
struct TUnitDef;

// The commands on a variant's current window that the manager passes on.
enum class TViewCommand { ExportToWord, ExportToExcel, ExportToText, ShowGraphic };

// What the manager needs of the program around it. An empty entry answers as
// a refused or cancelled step (no view manager, no file, no choice).
struct TProjectManagerServices {
    // ---- view managers ----
    // The view manager of a variant, which owns the variant from then on;
    // null when it could not be made. Deleting it stores the variant's open
    // windows, closes them and frees the variant.
    std::function<TCmdTarget *(TProject *AProject)> CreateViewManager;
    // Opens the first windows of a variant just opened or brought in.
    std::function<void(TCmdTarget *ViewManager)> CreateFirstView;
    // Closes the analysis windows of a variant.
    std::function<void(TCmdTarget *ViewManager)> CloseAnlViews;
    std::function<bool(TCmdTarget *ViewManager, TViewCommand Command)> CanRunViewCommand;
    std::function<void(TCmdTarget *ViewManager, TViewCommand Command)> RunViewCommand;
    // The accounting-policy dialog for a variant.
    std::function<void(TCmdTarget *ViewManager)> TuningAccounting;

    // ---- the exchange files ----
    // The exchange file to bring in; empty when cancelled.
    std::function<QString()> AskExchangeFileToOpen;
    // The exchange file to write a fact (".fct") or plan (".pln") variant to;
    // empty when cancelled.
    std::function<QString(bool IsFact)> AskExchangeFileToSave;
    // Tells the user what an exchange file brings in.
    std::function<void(TProject *AProject)> ShowExchangeWarning;
    // Lets the user choose the enterprise of a variant being brought in and
    // fills the enterprise fields of P; true when one was chosen, which then
    // is the manager's current enterprise.
    std::function<bool(TProjectManager *Manager, TProjectCreateStruct &P)> ChooseEnterpriseForVariant;
    // Lets pending window events run.
    std::function<void()> ProcessMessages;

    // ---- the document export settings ----
    // The non-modal export dialog follows the current variant and window.
    std::function<void(TCmdTarget *ViewManager)> BindWordExportDialog;
    std::function<void()> ToggleWordExportDialog;
    std::function<void(bool OnlyViews)> UpdateWordExportDialog;
    // The export header settings kept in a settings file.
    std::function<void(const QString &FileName)> LoadHeaderFieldsSettings;
    std::function<void(const QString &FileName)> SaveHeaderFieldsSettings;
};

// Installs services that the caller keeps alive; returns the previous ones.
TProjectManagerServices *SetProjectManagerServices(TProjectManagerServices *Services);
// The installed services; an empty set when none is installed.
TProjectManagerServices &ProjectManagerServices();

class TProjectManager : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(TProjectManager)

public:
    // There is no owner: an owner given here is a programming error.
    explicit TProjectManager(TKvorHostObject *AOwner = nullptr);
    // Writes the settings, closes what is still open and frees the global information.
    ~TProjectManager() override;

    // ---- entries ----
    // The variant of an entry; null for an index outside the list.
    TProject *GetProjects(int Idx) const;
    // The view manager of an entry; null for none or an index outside the list.
    TCmdTarget *GetViewManagers(int Idx) const;
    // An index outside the list is ignored.
    void SetViewManagers(int Idx, TCmdTarget *Value);
    // The entry whose variant is AProject; -1 when it is not open here.
    int IndexOfProject(const TKvorObject *AProject) const;
    TKvorObject *DoGetCurrentProject() override;
    TProject *CurrentProject() const;
    TCmdTarget *GetCurrentViewManager() const;
    // Inside one update bracket, so that the change event follows.
    void Move(int CurIndex, int NewIndex) override;

    // ---- global information ----
    TFamilyManager *GetFamilyManager() const { return FFamilyManager.get(); }
    TFinCalendar *FinCalendar() const { return FFinCalendar.get(); }
    TKvorObject *SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo) override;
    TKvorObject *SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex) override;
    // The finance calendar: its number of dates, a date by index, the index of
    // a date and its identifier.
    int GetRange() override;
    TDateTime DoGetDate(int Idx) override;
    int IndexOfDate(TDateTime ADate) override;
    int IndexOfFinanceDate(TDateTime ADate) override;
    int DoGetDateId(TDateTime ADate) override;
    // The global information file: the family manager's stream, then the
    // calendar's date list; no header and no version of its own, so it is read
    // as a file of the current format. The update bracket and the read format
    // version are restored also when reading fails; the error goes on.
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

    // ---- program-wide answers ----
    QString GetName() override { return QStringLiteral("TProjectManager"); }
    bool DoGetDestroying() override { return FDestroying; }
    // The global lists are never part of a variant being created.
    bool DoGetIsCreateNewProject() override { return false; }

private:
    std::unique_ptr<TFinCalendar> FFinCalendar;
    std::unique_ptr<TFamilyManager> FFamilyManager;
    bool FDestroying = false;
};

// The single manager of the running program: made by CreateProjectManager,
// null before it and after FreeProjectManager.
TProjectManager *CreateProjectManager();
TProjectManager *GetProjectManager();
void FreeProjectManager();

// Registers TProjectManager and the classes it holds; may be called more than once.
void RegisterProjectManagerClasses();
