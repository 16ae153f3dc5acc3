#pragma once
// A component that a form carries to undo a change of screen resolution
// between the time the form was laid out and the time it runs.
//
// Qt lays out and scales widgets for the screen's resolution itself (high-DPI
// scaling with device-independent pixels), so there is nothing left to undo:
// the fixer only keeps and records the resolution, and scales nothing. It is
// kept so that forms that carry it, and the value they store, stay valid.

#include <QObject>

class TQivFixer : public QObject
{
    Q_OBJECT
public:
    // LastPixelsPerInch starts as the screen's current resolution.
    explicit TQivFixer(QObject *owner = nullptr);

    int LastPixelsPerInch() const noexcept { return FLastPixelsPerInch; }
    // Set from the stored form before Loaded runs.
    void SetLastPixelsPerInch(int v) noexcept { FLastPixelsPerInch = v; }

    // Runs once the owning form has been loaded: records the screen's
    // resolution. No rescaling is done (see above).
    void Loaded();

    // The logical resolution of the primary screen (96 without a screen).
    static int ScreenPixelsPerInch();

private:
    qint32 FLastPixelsPerInch = 0;
};
