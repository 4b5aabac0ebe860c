#include "tools/import/ImportCopier.h"

#include "platform/verified_copy.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace import {

Copier::Copier(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<import::ImportResult>();
}

Copier::~Copier()
{
    cancel_ = true;
    joinWorker();
}

void Copier::joinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

bool Copier::start(const ImportPlan& plan)
{
    if (running_)
        return false;
    joinWorker(); // the last copy's worker has ended (it reported finished)
    cancel_ = false;
    running_ = true;
    result_ = ImportResult{};
    worker_ = std::thread([this, plan] { run(plan); });
    return true;
}

void Copier::cancel() { cancel_ = true; }

void Copier::run(ImportPlan plan)
{
    ImportResult result;
    removePartialCopies(plan.destination);
    for (int i = 0; i < plan.items.size(); ++i) {
        if (cancel_) {
            result.end = ImportEnd::Cancelled;
            break;
        }
        const ImportItem& item = plan.items.at(i);
        QMetaObject::invokeMethod(this, [this, i, source = item.source] { emit fileStarted(i, source); },
                                  Qt::QueuedConnection);
        QElapsedTimer sinceReport;
        sinceReport.start();
        plat::CopyControl control;
        control.cancel = &cancel_;
        control.verifyFromDisk = plan.move; // a source is given up only for what reached the disk
        const qint64 size = item.size;
        control.progress = [this, i, size, &sinceReport](qint64 bytes) {
            if (sinceReport.elapsed() < 150)
                return;
            sinceReport.restart();
            QMetaObject::invokeMethod(this, [this, i, bytes, size] { emit fileProgress(i, bytes, size); },
                                      Qt::QueuedConnection);
        };
        const plat::VerifiedCopy copy = plat::copyFileVerified(item.source, item.target, control);
        if (copy.status == plat::CopyStatus::Cancelled) {
            result.end = ImportEnd::Cancelled;
            break;
        }
        if (!copy.ok()) {
            result.end = ImportEnd::CopyFailed;
            result.failedIndex = i;
            result.reason = copy.message;
            break;
        }
        result.written << item.target;
        result.bytes += copy.bytes;
        if (plan.move) {
            QString why;
            if (plat::removeCopiedSource(item.source, copy.source, &why) != plat::RemoveStatus::Removed) {
                result.end = ImportEnd::DeleteFailed;
                result.failedIndex = i;
                result.reason = why;
                break;
            }
        }
        ++result.done;
        QMetaObject::invokeMethod(this, [this, i, target = item.target] { emit fileFinished(i, target); },
                                  Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(this, [this, result] {
        result_ = result;
        running_ = false;
        emit finished(result_);
    }, Qt::QueuedConnection);
}

bool Copier::waitForFinished(int timeoutMs)
{
    if (!running_)
        return true;
    QEventLoop loop;
    connect(this, &Copier::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
    }
    loop.exec();
    return !running_;
}

} // namespace import
