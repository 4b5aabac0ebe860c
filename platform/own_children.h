#pragma once
// A window's own objects, found by name: its widgets, actions, pop-up menus
// and tool bars, but nothing of the other windows made with it as their
// parent. Dialogs and tool windows keep the main window as parent and often
// name their controls alike ("Button1"), so a plain findChildren() on the
// main window would reach into them.
#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace plat {

// Every object named `name` that belongs to `window` itself, in tree order.
QList<QObject*> ownObjects(const QWidget* window, const QString& name);

template <class T>
QList<T*> ownChildren(const QWidget* window, const QString& name)
{
    QList<T*> found;
    for (QObject* object : ownObjects(window, name))
        if (T* typed = qobject_cast<T*>(object))
            found << typed;
    return found;
}

template <class T>
T* ownChild(const QWidget* window, const QString& name)
{
    const QList<T*> found = ownChildren<T>(window, name);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace plat
