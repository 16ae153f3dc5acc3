#pragma once
// The warning that lists the windows left out of a spreadsheet export because
// they have more columns than one sheet of the spreadsheet may hold.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct TExportServices;

class TdlgXLExceed : public QDialog
{
public:
    explicit TdlgXLExceed(QWidget *AParent = nullptr);

    // Lists the captions of AList, one numbered and trimmed line each, under
    // the message naming ALimit, and shows the dialog modally. Without a list
    // the dialog shows its own text and an empty list.
    void Execute(const QStringList *AList, int ALimit);

    QLabel *laMessage = nullptr;
    QPlainTextEdit *meFormNames = nullptr;
    QPushButton *buOK = nullptr;
};

// Shows the warning over the active window and frees it when it is closed.
void ExecuteXLExceedDlg(const QStringList *AList, int ALimit);
// Makes the warning the export services' answer to windows that are too wide.
void InstallXLExceedDlg(TExportServices &Services);
