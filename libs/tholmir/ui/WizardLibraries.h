#pragma once
// What the variant wizard library keeps between its entry points: the
// caller's window, help file, product code and program state (from
// InitDLL), and the one wizard window (from CreateAndShowWizard to
// DestroyWizard).

#include "WizardFrames.h"

#include <QPointer>
#include <QString>
#include <QWidget>

struct TWizardLibrary {
    // The caller's window: the owner of the library's dialogs.
    QPointer<QWidget> AppWindow;
    QString HelpFile;
    quint8 ProductCode = 7;
    quint8 ProgState = 0;
    // Guarded: the caller's window owns it and may free it first.
    QPointer<TwndWizardFrame> Wizard;

    // Frees the wizard window, if any.
    void FreeWizard()
    {
        delete Wizard.data();
        Wizard = nullptr;
    }
};

TWizardLibrary &WizardLibrary();
