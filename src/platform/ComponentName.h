#pragma once
// Windows name their components so that translations, tests and stored layouts can find them.

#include <QObject>
#include <QString>

// Gives the new component its object name and hands it back.
template <typename Component>
Component* named(Component* component, const char* name)
{
    component->setObjectName(QString::fromLatin1(name));
    return component;
}
