#include "platform/own_children.h"

#include <QDockWidget>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

namespace plat {
namespace {

// Another window, not a part of this one: pop-up menus, tool bars and dock
// panels are windows of their own only while they are open or floating.
bool isOtherWindow(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget)
        && !qobject_cast<const QToolBar*>(widget) && !qobject_cast<const QDockWidget*>(widget);
}

void collect(const QObject* parent, const QString& name, QList<QObject*>& found)
{
    for (QObject* child : parent->children()) {
        if (isOtherWindow(child))
            continue;
        if (child->objectName() == name)
            found << child;
        collect(child, name, found);
    }
}

} // namespace

QList<QObject*> ownObjects(const QWidget* window, const QString& name)
{
    QList<QObject*> found;
    if (window)
        collect(window, name, found);
    return found;
}

} // namespace plat
