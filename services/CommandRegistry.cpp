#include "services/CommandRegistry.h"

#include <algorithm>

CommandRegistry::CommandRegistry(QObject* parent)
    : QObject(parent)
{
}

void CommandRegistry::add(const QString& name, Handler handler)
{
    handlers_.insert(name, std::move(handler));
    emit added(name);
}

QStringList CommandRegistry::names() const
{
    QStringList out = handlers_.keys();
    std::sort(out.begin(), out.end());
    return out;
}

bool CommandRegistry::run(const QString& name) const
{
    const auto it = handlers_.constFind(name);
    if (it == handlers_.constEnd() || !*it)
        return false;
    (*it)();
    return true;
}
