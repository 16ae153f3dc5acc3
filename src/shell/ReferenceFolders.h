#pragma once
// The folder of the reference files that ship with the program ("Templates"
// beside the program). Tests and portable set-ups point it elsewhere.

#include <QString>

// The folder with a trailing "/", or empty when it does not exist as a folder.
QString GetTemplatesFolder();
// The folder the program looks in, without a trailing "/", whether it exists or not.
QString TemplatesFolderPath();
// Replaces the folder the program looks in; an empty name restores the
// folder beside the program.
void SetTemplatesFolder(const QString &folder);
