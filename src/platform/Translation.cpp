#include "Translation.h"

#include "Catalogue.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

QString& language()
{
    static QString current = QStringLiteral("it");
    return current;
}

const Catalogue& catalogueFor(const QString& code)
{
    static std::map<QString, std::unique_ptr<Catalogue>> catalogues;
    auto& catalogue = catalogues[code];
    if (!catalogue)
        catalogue = std::make_unique<Catalogue>(code.toStdString());
    return *catalogue;
}

// Qt's own texts (standard buttons, the print, preview and file dialogs) in the program's language,
// from the Qt translations installed with Qt; they stay English when those are missing.
void useQtLanguage(const QString& code)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get()))
        installed = std::move(translator);
}

// Dynamic properties that keep the original texts of an object.
const char* const notTranslatedProperty = "notranslate";
const char* const originalTextProperty = "qa_original_text";
const char* const originalTitleProperty = "qa_original_title";
const char* const originalWindowTitleProperty = "qa_original_windowTitle";
const char* const originalPlaceholderProperty = "qa_original_placeholderText";
const char* const originalToolTipProperty = "qa_original_toolTip";
const char* const originalStatusTipProperty = "qa_original_statusTip";
const char* const originalIconTextProperty = "qa_original_iconText";
const char* const originalItemsProperty = "qa_original_items";
const char* const originalTabsProperty = "qa_original_tabs";

// Sets one text from its remembered original, remembering the current text the first time it is not empty.
void translateText(QObject* object, const char* originalProperty, const QString& current,
                   const std::function<void(const QString&)>& set)
{
    QVariant original = object->property(originalProperty);
    if (!original.isValid()) {
        if (current.isEmpty())
            return;
        original = current;
        object->setProperty(originalProperty, original);
    }
    set(_(original.toString()));
}

// Sets a list of texts (combo-box items, tabs) from their remembered originals.
void translateTexts(QObject* object, const char* originalProperty, const QStringList& current,
                    const std::function<void(int, const QString&)>& set)
{
    QVariant original = object->property(originalProperty);
    if (!original.isValid()) {
        original = current;
        object->setProperty(originalProperty, original);
    }
    const QStringList originals = original.toStringList();
    for (int i = 0; i < current.size() && i < originals.size(); ++i)
        set(i, _(originals.at(i)));
}

// The text Qt shows for a tool tip or icon text that was never set: the action's text without "&".
QString textDerivedFrom(const QString& actionText)
{
    QAction probe;
    probe.setText(actionText);
    return probe.iconText();
}

void translateAction(QAction* action)
{
    // A tool tip or icon text equal to the one Qt derives from the text is made to follow the text,
    // so that it shows the translated text without a catalogue entry of its own.
    const QString derived = textDerivedFrom(action->text());
    if (!action->property(originalToolTipProperty).isValid() && action->toolTip() == derived)
        action->setToolTip(QString());
    else
        translateText(action, originalToolTipProperty, action->toolTip(), [&](auto& t) { action->setToolTip(t); });
    if (!action->property(originalIconTextProperty).isValid() && action->iconText() == derived)
        action->setIconText(QString());
    else
        translateText(action, originalIconTextProperty, action->iconText(), [&](auto& t) { action->setIconText(t); });
    translateText(action, originalStatusTipProperty, action->statusTip(), [&](auto& t) { action->setStatusTip(t); });
    translateText(action, originalTextProperty, action->text(), [&](auto& t) { action->setText(t); });
}

void translateComboItems(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    translateTexts(combo, originalItemsProperty, items, [&](int i, auto& t) { combo->setItemText(i, t); });
}

void translateTabs(QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    translateTexts(tabs, originalTabsProperty, texts, [&](int i, auto& t) { tabs->setTabText(i, t); });
}

// A tool button that shows an action takes its text from the action.
bool showsAction(QAbstractButton* button)
{
    auto* toolButton = qobject_cast<QToolButton*>(button);
    return toolButton && toolButton->defaultAction();
}

void translateWidget(QWidget* widget)
{
    translateText(widget, originalWindowTitleProperty, widget->windowTitle(),
                  [&](auto& t) { widget->setWindowTitle(t); });
    if (auto* label = qobject_cast<QLabel*>(widget))
        translateText(label, originalTextProperty, label->text(), [&](auto& t) { label->setText(t); });
    else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !showsAction(button))
        translateText(button, originalTextProperty, button->text(), [&](auto& t) { button->setText(t); });
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
        translateText(box, originalTitleProperty, box->title(), [&](auto& t) { box->setTitle(t); });
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        translateComboItems(combo);
    else if (auto* menu = qobject_cast<QMenu*>(widget))
        translateText(menu, originalTitleProperty, menu->title(), [&](auto& t) { menu->setTitle(t); });
    else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
        translateTabs(tabs);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        translateText(edit, originalPlaceholderProperty, edit->placeholderText(),
                      [&](auto& t) { edit->setPlaceholderText(t); });
}

// The action through which a menu shows in its menu bar takes its text from the menu's title; taken
// as a text of its own, it would remember the title in the language of the first translation.
bool isMenuTitleAction(QObject* object)
{
    auto* action = qobject_cast<QAction*>(object);
    auto* menu = action ? action->menu<QMenu*>() : nullptr;
    return menu && menu->menuAction() == action;
}

void translateObject(QObject* object)
{
    if (object->property(notTranslatedProperty).toBool() || object->objectName().startsWith(u"qt_")
        || isMenuTitleAction(object))
        return;
    if (auto* action = qobject_cast<QAction*>(object))
        translateAction(action);
    else if (auto* widget = qobject_cast<QWidget*>(object))
        translateWidget(widget);
}

void translateTree(QObject* object)
{
    if (qobject_cast<QStatusBar*>(object))
        return;
    translateObject(object);
    const QObjectList children = object->children();
    for (QObject* child : children)
        translateTree(child);
}

} // namespace

QString _(const char* msgid)
{
    // An empty id would find the catalogue's header.
    if (!msgid || !*msgid)
        return QString();
    if (language() == u"it")
        return QString::fromUtf8(msgid);
    const char* translated = catalogueFor(language()).find(msgid);
    return QString::fromUtf8(translated ? translated : msgid);
}

QString _(const QString& msgid)
{
    return _(msgid.toUtf8().constData());
}

void useLanguage(const QString& code)
{
    language() = code == u"de" ? QStringLiteral("de") : QStringLiteral("it");
    useQtLanguage(language());
}

QString currentLanguage()
{
    return language();
}

void translateComponent(QObject* root)
{
    if (root)
        translateTree(root);
}

void retranslateComponent(QObject* root)
{
    translateComponent(root);
}
