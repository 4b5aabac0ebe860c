#pragma once
// Commands that tool windows offer to the main window and to each other. A
// window registers each command it carries out under the object name of the
// menu entry or tool button that starts it; the main window enables and
// connects an entry only when its command is registered, so an entry never
// pretends to work. Windows reach one another through commands with a
// descriptive name; such a command may take a file as its argument
// ("iptc.editFile" with a photo). Every name used between windows is in
// services/CommandNames.h.
//
// The rule between the two window folders:
// tools/ never includes geotag/. geotag/ builds on tools/ only through the
// review window's public class (tools/review/Form3_Orvinta.h, its public
// methods, never its generated ui_ header) and the shared pieces of
// tools/common/; otherwise the windows reach one another only by the command
// names in services/CommandNames.h.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CommandRegistry : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using FileHandler = std::function<void(const QString& path)>;

    explicit CommandRegistry(QObject* parent = nullptr);

    // Registers (or replaces) the handler of `name`.
    void add(const QString& name, Handler handler);
    // A command that works on one file; run without an argument it gets an empty path.
    void addWithFile(const QString& name, FileHandler handler);
    bool contains(const QString& name) const { return handlers_.contains(name); }
    QStringList names() const;
    // Runs the command; false when nothing is registered under that name.
    bool run(const QString& name) const;
    bool run(const QString& name, const QString& path) const;

signals:
    void added(const QString& name);

private:
    QHash<QString, FileHandler> handlers_;
};
