#pragma once
// A JPEG's main XMP packet (the APP1 segment opening with
// "http://ns.adobe.com/xap/1.0/\0"), changed on its own: the packet is read,
// edited and written again in its segment, and every other segment keeps its
// bytes. The segments of an extended packet are left as they are. Every
// edit of a JPEG's main packet goes through here.
#include "platform/jpeg_head_edit.h"
#include "platform/metadata/result.h"

#include <QString>

#include <exiv2/exiv2.hpp>

#include <functional>

namespace meta::internal {

// Inside a Session. Runs edit on the properties of the head's main XMP
// packet; where it reports a change, the packet is written again in its
// segment, keeping the segment's size when the new packet fits in it. Ok and
// nothing changed when the photo has no packet, or one the toolkit cannot
// read (it is not ours to mend). A packet the edit leaves without any
// property goes with its segment. BadValue, the head left as it was, when
// the new packet outgrows a segment.
using XmpEdit = std::function<bool(Exiv2::XmpData& xmp)>;
WriteResult editJpegXmp(plat::JpegHeadEditor& head, const QString& path, const XmpEdit& edit);

} // namespace meta::internal
