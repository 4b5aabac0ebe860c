#include "platform/metadata/result.h"

namespace meta {

QString statusName(WriteStatus status)
{
    switch (status) {
    case WriteStatus::Ok: return QStringLiteral("ok");
    case WriteStatus::RefusedReadOnly: return QStringLiteral("read-only");
    case WriteStatus::Missing: return QStringLiteral("missing");
    case WriteStatus::Damaged: return QStringLiteral("damaged");
    case WriteStatus::UnsupportedFormat: return QStringLiteral("unsupported format");
    case WriteStatus::BadValue: return QStringLiteral("bad value");
    case WriteStatus::WriteFailed: return QStringLiteral("write failed");
    case WriteStatus::RefusedLink: return QStringLiteral("link to another folder");
    case WriteStatus::TooLarge: return QStringLiteral("too large");
    case WriteStatus::ChangedMeanwhile: return QStringLiteral("changed meanwhile");
    }
    return QStringLiteral("unknown");
}

} // namespace meta
