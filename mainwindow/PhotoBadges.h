#pragma once
// Whether a photo has an XMP sidecar beside it and a position in its EXIF:
// found out on background threads and remembered, so that painting a
// thumbnail only looks the answer up and never touches the file.
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct BadgeFacts {
    bool hasXmp = false;
    bool hasGps = false;
    bool operator==(const BadgeFacts&) const = default;
};

// A file named like the photo with the extension ".xmp" (or ".XMP") exists.
// (Whether it has a position is meta::hasGps.)
bool hasXmpSidecar(const QString& photoPath);

class PhotoBadges : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<BadgeFacts(const QString& path)>;

    explicit PhotoBadges(QObject* parent = nullptr);
    ~PhotoBadges() override;

    // The facts when known. Otherwise nothing, and the photo is probed in the
    // background (once); known() tells when the answer is in.
    std::optional<BadgeFacts> find(const QString& path);
    // The file changed: probe it again. The old answer is kept until the new
    // one arrives (no flicker); a photo never asked about is left alone.
    void forget(const QString& path);
    // Drops everything known and every pending probe (another folder or fill).
    void clear();
    // Blocks until every pending probe has delivered (tests and benches).
    void waitForIdle();

    // Replaces the probe (tests).
    void setProbe(Probe probe) { probe_ = std::move(probe); }

signals:
    void known(const QString& path);

private:
    void startProbe(const QString& path);
    void deliver(quint64 ticket, const QString& path, BadgeFacts facts);

    Probe probe_;
    // Probes run on the program's probe pool; this tracks the ones of this
    // object, so it can drop them and outlive every one that still runs.
    struct Tasks;
    std::shared_ptr<Tasks> tasks_;
    QHash<QString, BadgeFacts> known_;
    // Photos being probed, each with the ticket of its probe: an answer
    // counts only while its ticket is still the one on file.
    QHash<QString, quint64> pending_;
    quint64 nextTicket_ = 1;
    std::atomic<int> undelivered_{0};
};
