#pragma once
// The windows around writing a document, one class each for the program
// and both document libraries: the question what to do with an existing
// target (with the "document head" choice the program asks when
// appending), the save dialog whose default extension follows the chosen
// file type, the notice that no application opens the finished file, and
// the progress windows of the DOCX library (documents and their items) and
// of the RTF library (documents).

#include "views/kyfControls.h"

#include <QDialog>
#include <QFileDialog>

#include <functional>

class QCheckBox;
class QFontMetrics;
class QLabel;
class QRadioButton;
class QPushButton;

// The path with its folders from the second on replaced by "..." one by
// one until it is no wider than the width (the first part and the file
// name stay).
QString ShortenedPath(const QString &Path, const QFontMetrics &Metrics, int Width);

// The help topic of the overwrite question.
inline constexpr int kRewriteHelpContext = 10892;

class TRewriteDlg : public QDialog
{
public:
    // HeaderGroup: the program's version, whose "Дописать в конец" reveals
    // "Выводить шапку документа".
    explicit TRewriteDlg(QWidget *Parent = nullptr, bool HeaderGroup = false);

    // Shown in capitals in the question.
    void SetFileName(const QString &Value);
    QString FileName() const { return m_strFileName; }
    bool AppendEnabled() const;
    // Off also chooses "Переписать".
    void SetAppendEnabled(bool Value);
    bool HeaderPrint() const { return m_bHeaderPrint; }
    void SetHeaderPrint(bool Value);
    // 1 overwrite, 2 append, 0 not confirmed.
    int ActionIndex() const { return m_nAction; }
    // Modal; true when closed with OK.
    bool Execute();

    QLabel *Question() const { return m_pLabel; }
    QWidget *HeaderGroup() const { return m_pSmartPanel; }

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;

private:
    void Choose(int Tag);

    QString m_strFileName;
    bool m_bHeaderGroup;
    bool m_bHeaderPrint = false;
    int m_nAction = 1;
    QLabel *m_pLabel = nullptr;
    TkyfGroupBox *m_pRadioGroup = nullptr;
    QRadioButton *m_pOverWrite = nullptr;
    QRadioButton *m_pAppend = nullptr;
    QWidget *m_pSmartPanel = nullptr;
    QCheckBox *m_pHeader = nullptr;
};

// A save dialog (not the platform's own) whose default suffix follows the
// chosen file type.
class TFilteredTSaveDialog : public QFileDialog
{
public:
    explicit TFilteredTSaveDialog(QWidget *AParent = nullptr);
    // Sets the filters from "description|pattern|description|pattern...".
    void SetFilter(const QString &Filter);
    // The filter (from 1) whose extension is the default suffix; choosing a
    // type of the dialog changes it.
    int ExportIndex() const { return m_exportIndex; }
    void SetExportIndex(int N);
    // "." and the extension of the chosen file type.
    QString CurrentExt() const;

private:
    QStringList m_items; // descriptions and patterns, alternating
    int m_exportIndex = 1;
};

// The shaped notice that the file was written but nothing on this computer
// opens it: the file's name above the notice (the whole path as its hint);
// a double click on the picture tells the code and the file.
class TNoWordDlg : public QDialog
{
public:
    explicit TNoWordDlg(QWidget *Parent = nullptr);
    bool Execute(const QString &FileName, int Code);

    TkyfColorButton *OkButton() const { return m_pOK; }
    TkyfShapedForm *Shape() const { return m_pShape; }
    // "Файл "<name>" записан." and the notice, as the dialog shows them.
    QString Text() const;

private:
    QString m_strFileName;
    int m_nCode = 0;
    TkyfShapedForm *m_pShape = nullptr;
    TkyfColorButton *m_pOK = nullptr;
    QLabel *m_pWritten = nullptr;
    QLabel *m_pNotice = nullptr;
};

// The progress window of a writing run: stays on top, no frame; Cancel is
// enabled once a handler is set.
class TDocumentProgressDlg : public QDialog
{
public:
    // SubBar: a second bar for the items of the current document.
    TDocumentProgressDlg(QWidget *Parent, bool SubBar);

    void SetRange(int Value);
    void SetSubRange(int Value);
    // Moves a bar only to a value within its range.
    void SetPosition(int Value);
    void SetSubPosition(int Value);
    int Position() const;
    int SubPosition() const;
    void SetTitle(const QString &Value);
    void SetOnTerminate(std::function<void()> Handler);

    TkyfProgressBar *Bar() const { return m_pBar; }
    QPushButton *CancelButton() const { return m_pCancel; }

protected:
    void reject() override;

private:
    QLabel *m_pTitle = nullptr;
    TkyfProgressBar *m_pSubBar = nullptr;
    TkyfProgressBar *m_pBar = nullptr;
    QPushButton *m_pCancel = nullptr;
    std::function<void()> m_OnTerminate;
};
