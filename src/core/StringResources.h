#pragma once
// The program's string resources: numbered texts (messages assembled by error
// lists, hints, captions) that each unit contributes at start-up, e.g.
//
//   static const bool registered = RegisterStringResources({
//       {1230, u"Не задана цена продукта \"%s\""_s},
//   });
//
// The table lives for the whole process and is shared by the program and its
// plug-in libraries.

#include <QString>

#include <initializer_list>

struct TStringResource {
    int Id;
    QString Text;
};

// Adds the texts to the table. An identifier already registered with another
// text is a programming error: the new text replaces it, a warning names the
// identifier and the result is false. Safe to call during static initialisation.
bool RegisterStringResources(std::initializer_list<TStringResource> resources);

// The text of an identifier; an empty text when none is registered.
QString LoadResString(int id);
