#pragma once
// Translation of the program's texts: the Italian originals are the message ids of the embedded
// German catalogue (text domain "default"). Texts are UTF-8 both ways.

#include <QString>

class QObject;

// Looks a text up in the catalogue of the current language; returns it unchanged when untranslated.
QString _(const char* msgid);
QString _(const QString& msgid);

// Marks a literal for extraction only; windows translate such texts when they are created.
#define N_(text) text

// Switches the whole program to "it" or "de"; any other code means "it". Qt's own dialogs and
// buttons follow, through Qt's translations of that language.
void useLanguage(const QString& code);
QString currentLanguage();

// Translates the texts of a window and its children: window titles, labels, buttons, group boxes,
// combo-box items (the selection stays), tabs, line-edit placeholders, actions and menus.
// The original texts are remembered in the objects, and every call translates from them, so a later
// call after a language switch retranslates. Left alone: empty texts, status bars with their children
// (their texts are set by code), Qt's own parts (objects named "qt_..."), and objects whose dynamic
// property "notranslate" is true (their children are still translated).
void translateComponent(QObject* root);
void retranslateComponent(QObject* root);
