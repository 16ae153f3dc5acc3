#pragma once
// The window side of the application services: the clipboard and the desktop
// behind the diagnostic report and the help pages, the file dialog of text
// exports, and the form character set.

#include <QString>
#include <memory>

class QFileDialog;
class QTranslator;
class QWidget;

// Installs the clipboard writer of the diagnostic report and the opener of
// help pages. The program calls it once its QApplication exists.
void InstallWindowServices();

// The save dialog of a text export: title "Экспорт в текстовый файл", text
// files, starting in the text export folder, asking before overwriting.
std::unique_ptr<QFileDialog> CreateTextExportDialog(QWidget *parent = nullptr);
// Asks for the file of a text export. True when the user chose a file; its
// folder is then remembered for the next export.
bool ChooseTextExportFile(QString &fileName, QWidget *parent = nullptr);

// Russian texts of the few strings of Qt's own dialogs that Qt's translation
// catalogue lacks (the kinds of entries a file dialog lists: "Folder",
// "Drive"). The program installs it beside the catalogue.
std::unique_ptr<QTranslator> CreateQtGapsTranslator();
// Gives a file dialog of ours its labels in Russian (folder, file name, file
// type, the accept and cancel buttons for its mode), whatever catalogue is
// installed. Call it once the dialog's accept mode is set.
void SetRussianFileDialogLabels(QFileDialog &Dialog);

// Centres a window on the screen's work area.
void CentreOnScreen(QWidget *w);

// Qt draws every control in Unicode, so there is no character set to put on a
// form's controls; kept so that the forms that call it need no change.
void SetFormRussianCharset(QWidget *form);
