// Another program's window for the drag-out check: it accepts any drop of
// file addresses, writes each local file it received on a line of OUT_FILE
// (an empty file when the drop carried none) and quits.
//   orv_drop_receiver OUT_FILE X Y WIDTH HEIGHT
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

class Receiver : public QLabel {
public:
    explicit Receiver(QString outFile)
        : QLabel(QStringLiteral("drop photos here"))
        , outFile_(std::move(outFile))
    {
        setAcceptDrops(true);
        setAlignment(Qt::AlignCenter);
        setWindowTitle(QStringLiteral("orv drop receiver"));
    }

protected:
    // Offered as a file manager is: a copy of anything that names files.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        // What a receiver reads at the drop is all it ever gets.
        QByteArray lines;
        for (const QUrl& url : event->mimeData()->urls())
            lines += (url.isLocalFile() ? url.toLocalFile() : url.toString()).toUtf8() + '\n';
        event->setDropAction(Qt::CopyAction);
        event->accept();
        QFile out(outFile_ + QStringLiteral(".part"));
        if (out.open(QIODevice::WriteOnly) && out.write(lines) == lines.size() && out.flush()) {
            out.close();
            QFile::remove(outFile_);
            out.rename(outFile_);
        }
        std::fputs(lines.isEmpty() ? "dropped: no files\n" : "dropped\n", stdout);
        std::fflush(stdout);
        // Quits once the drop has been answered.
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    QString outFile_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fputs("usage: orv_drop_receiver OUT_FILE X Y WIDTH HEIGHT\n", stderr);
        return 2;
    }
    Receiver window(QString::fromLocal8Bit(argv[1]));
    window.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    window.show();
    return app.exec();
}
