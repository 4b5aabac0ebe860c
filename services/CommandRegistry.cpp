#include "services/CommandRegistry.h"

#include <algorithm>

CommandRegistry::CommandRegistry(QObject* parent)
    : QObject(parent)
{
}

void CommandRegistry::add(const QString& name, Handler handler)
{
    addWithFile(name, handler ? FileHandler([handler = std::move(handler)](const QString&) { handler(); }) : FileHandler());
}

void CommandRegistry::addWithFile(const QString& name, FileHandler handler)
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

bool CommandRegistry::run(const QString& name) const { return run(name, QString()); }

bool CommandRegistry::run(const QString& name, const QString& path) const
{
    const auto it = handlers_.constFind(name);
    if (it == handlers_.constEnd() || !*it)
        return false;
    // A copy: the handler may register commands (and so replace itself) while it runs.
    const FileHandler handler = *it;
    handler(path);
    return true;
}
