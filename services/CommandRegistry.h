#pragma once
// Commands that tool windows offer to the main window. A window registers each
// command it carries out under the object name of the menu entry or tool
// button that starts it; the main window enables and connects an entry only
// when its command is registered, so an entry never pretends to work.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CommandRegistry : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit CommandRegistry(QObject* parent = nullptr);

    // Registers (or replaces) the handler of `name`.
    void add(const QString& name, Handler handler);
    bool contains(const QString& name) const { return handlers_.contains(name); }
    QStringList names() const;
    // Runs the command; false when nothing is registered under that name.
    bool run(const QString& name) const;

signals:
    void added(const QString& name);

private:
    QHash<QString, Handler> handlers_;
};
