#pragma once
// What the RTF library tests share: exports made against a fixed font list
// and a notice of the test's own, and the bytes with readable line ends.

#include "sorvane/RtfDesktops.h"
#include "sorvane/RtfModel.h"
#include "sorvane/RtfTables.h"

#include <QString>

#include <optional>

inline const QString kTestNotice = QStringLiteral("(notice)");

inline TRTFPtr<TRtfExport> NewExport()
{
    return TRTFPtr<TRtfExport>(new TRtfExport({{QStringLiteral("Arial"), 2}, {QStringLiteral("Times New Roman"), 1}},
                                              kTestNotice));
}

// The expected text written with "\n" for every CR LF.
inline QByteArray CrLf(QByteArray Text)
{
    return Text.replace("\n", "\r\n");
}

// A run with its text, and its weight when given (else the paragraph's).
inline TRTFPtr<IRTFText> AddRun(IRTFParagraph &Para, const QString &Text, std::optional<bool> Bold = std::nullopt)
{
    TRTFPtr<IRTFText> run = Para.AddText();
    run->SetText(Text);
    if (Bold)
        run->SetBold(*Bold);
    return run;
}
