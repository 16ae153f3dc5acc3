#pragma once
// The protocol of an exchange-file import: the record problems found, with
// the choice to keep the new variant or drop it, and to save the protocol as
// a text file.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TImportErrorDlg : public QDialog
{
public:
    explicit TImportErrorDlg(QWidget *AParent = nullptr);

    // True when closed with "&Продолжить".
    bool Execute(const QStringList &Messages);
    void FillProtocol(const QStringList &Messages);
    // Writes the protocol lines to a file; false when it could not be written.
    bool SaveProtocol(const QString &FileName);

    QPlainTextEdit *mmText = nullptr;
    QPushButton *btContinue = nullptr;
    QPushButton *btCancel = nullptr;
    QPushButton *btSave = nullptr;

private:
    void btSaveClick();
};

bool ShowImportErrors(const QStringList &Messages);
