#!/usr/bin/env bash
# IPTC writes on real camera files, checked with the reference tools: each
# JPEG of the corpus (ExifTool's own test images by default, many makers'
# maker notes, MPF, IPTC and XMP from other programs) is copied, written
# through the metadata engine as the IPTC editor writes it, and compared with
# its original:
#   - exiftool and exiv2 both read back what was written;
#   - every JPEG segment but the Photoshop APP13 and the main XMP APP1 keeps
#     its bytes (the MPF index may follow previews that moved, which must keep
#     theirs), and so does the picture data after the head and whatever
#     follows it (an AFCP trailer's offsets follow a head that changed size);
#   - `exiftool -validate -warning` shows no warning the original did not have;
#   - no tag exiftool reads changes value but the ones asked for, their XMP
#     mirrors, the Photoshop digest, the character set mark and record version
#     where the write had to add them, the XMP toolkit's name (whoever writes
#     XMP puts its own) and the MPF offsets of previews that moved with the
#     head (the previews themselves must keep their bytes).
# Three edits: an ASCII title on every file; keywords with non-ASCII text on
# every file; a non-ASCII title on the files without IPTC.
#
#   scripts/check_iptc_corpus.sh [BUILD_DIR] [CORPUS_DIR]
# BUILD_DIR (default build) holds bin/orv_metadata_tool (built when missing),
# which makes the writes; CORPUS_DIR defaults to /tmp/camera-files, made by
# ../shared/tools/real-camera-files.sh when it holds no JPEG. Prints one line
# per file that breaks a rule and the figures of each edit; exits 1 when any
# file broke one.
set -euo pipefail

# shellcheck source=lib/camera_corpus.sh
source "$(dirname "$0")/lib/camera_corpus.sh"
enter_camera_corpus "${2:-/tmp/camera-files}" "${1:-build}" "" exiftool exiv2 python3

TOOL="$tool" CORPUS="$corpus" WORK="$work" python3 - <<'PY'
import glob, hashlib, os, re, shutil, struct, subprocess, sys

tool, corpus, work = os.environ["TOOL"], os.environ["CORPUS"], os.environ["WORK"]

def segments(data):
    """The head's segments as (marker, bytes) and where the head ends."""
    out, at = [], 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if marker == 0xFF:
            at += 1
            continue
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        out.append((marker, data[at:at + 2 + length]))
        at += 2 + length
        if marker == 0xDA:
            break
    return out, at

def afcp_moved(data, after, growth):
    """The file with its AFCP trailer's offsets moved by growth, as a head that
    grew by growth bytes moves them: the trailer is the last one whose end
    record (at the file's end, or under other programs' trailers) points at a
    header of its own after the head, and offsets into the head stay."""
    if growth == 0:
        return data
    for found in reversed(list(re.finditer(rb"AXS[!*]", data[after:]))):
        end = after + found.start()
        if end + 12 > len(data):
            continue
        order = ">" if data[end + 3:end + 4] == b"!" else "<"
        start = struct.unpack(order + "I", data[end + 4:end + 8])[0]
        if start < after or start + 12 > end or data[start:start + 4] != data[end:end + 4]:
            continue
        count = struct.unpack(order + "H", data[start + 6:start + 8])[0]
        if start + 12 + 12 * count > end:
            continue
        out = bytearray(data)
        out[end + 4:end + 8] = struct.pack(order + "I", start + growth)
        for i in range(count):
            field = start + 12 + 12 * i + 8
            offset = struct.unpack(order + "I", data[field:field + 4])[0]
            if offset >= after:
                out[field:field + 4] = struct.pack(order + "I", offset + growth)
        return bytes(out)
    return data

def ours(marker, seg):
    return (marker == 0xED and seg[4:18] == b"Photoshop 3.0\0") or \
           (marker == 0xE1 and seg[4:33] == b"http://ns.adobe.com/xap/1.0/\0")

def mpf(marker, seg):
    return marker == 0xE2 and seg[4:8] == b"MPF\0"

def exiftool(*args):
    return subprocess.run(["exiftool", *args], capture_output=True, text=True, errors="replace").stdout

def warnings(path):
    lines = exiftool("-validate", "-warning", "-a", "-s", path).splitlines()
    return sorted(l for l in lines if l.startswith("Warning"))

def tags(path):
    skip = ("[System]", "[File]", "[ExifTool]")
    return sorted(l for l in exiftool("-a", "-G1", "-s", "-n", "-u", path).splitlines()
                  if not l.startswith(skip) and not l.startswith("===="))

def tag_name(line):
    group, _, rest = line.partition("]")
    return group.strip("[ ") + ":" + rest.split(":")[0].strip()

def previews(path):
    out = []
    for n in range(2, 6):
        blob = subprocess.run(["exiftool", "-b", "-MPImage%d" % n, path], capture_output=True).stdout
        out.append(hashlib.md5(blob).hexdigest() if blob else "")
    return out

def has_iptc(path):
    return bool(exiftool("-IPTC:all", path).strip())

edits = [
    ("title (ASCII), every file", ["5", "Corpus title"], {"IPTC:ObjectName", "XMP-dc:Title"}, lambda p: True),
    ("keywords (non-ASCII), every file", ["25", "boda, señora, café, Ñandú"], {"IPTC:Keywords", "XMP-dc:Subject"},
     lambda p: True),
    ("title (non-ASCII), files without IPTC", ["5", "Título del corpus"], {"IPTC:ObjectName", "XMP-dc:Title"},
     lambda p: not has_iptc(p)),
]
tag_of = {"5": "ObjectName", "25": "Keywords"}

def read_back(path, dataset):
    """What exiftool and exiv2 read of the dataset."""
    by_exiftool = exiftool("-s3", "-IPTC:" + tag_of[dataset], path).strip()
    listed = subprocess.run(["exiv2", "-q", "-pi", "-K", "Iptc.Application2." + tag_of[dataset], path],
                            capture_output=True, text=True, errors="replace").stdout.splitlines()
    by_exiv2 = listed[0].split(None, 3)[3] if listed and len(listed[0].split(None, 3)) > 3 else ""
    return by_exiftool, by_exiv2
always = {"Photoshop:IPTCDigest", "IPTC:CodedCharacterSet", "IPTC:ApplicationRecordVersion", "XMP-x:XMPToolkit"}
moved = {"MPImage1:MPImageLength"} | {"MPImage%d:MPImageStart" % n for n in range(2, 9)}

failed = False
for name, args, asked, wanted in edits:
    files = [p for p in sorted(glob.glob(os.path.join(corpus, "*.jpg"))) if wanted(p)]
    figures = dict(files=0, written=0, refused=0, warn_before=0, warn_after=0, new_warn=0, changed_tags=0, bad_files=0)
    for original in files:
        base = os.path.basename(original)
        copy = os.path.join(work, base)
        shutil.copyfile(original, copy)
        figures["files"] += 1
        result = subprocess.run([tool, "iptc-write", copy, *args], capture_output=True, text=True)
        if result.returncode != 0:
            figures["refused"] += 1
            print("  %s: refused: %s" % (base, result.stdout.strip()))
            continue
        figures["written"] += 1
        problems = []
        for reader, value in zip(("exiftool", "exiv2"), read_back(copy, args[0])):
            if value != args[1]:
                problems.append("%s reads %r" % (reader, value))
        before, after = open(original, "rb").read(), open(copy, "rb").read()
        (old_segs, old_end), (new_segs, new_end) = segments(before), segments(after)
        # What follows the head keeps its bytes, but for an AFCP trailer's
        # offsets, which follow the head's growth.
        if afcp_moved(before, old_end, new_end - old_end)[old_end:] != after[new_end:]:
            problems.append("the picture data or what follows it changed")
        # The MPF index follows previews that moved with the head: they must keep their bytes.
        kept_old = [s for s in old_segs if not ours(*s) and not mpf(*s)]
        kept_new = [s for s in new_segs if not ours(*s) and not mpf(*s)]
        if kept_old != kept_new:
            problems.append("another segment changed")
        if any(mpf(*s) for s in old_segs) and previews(original) != previews(copy):
            problems.append("an MPF preview changed")
        wb, wa = warnings(original), warnings(copy)
        figures["warn_before"] += len(wb)
        figures["warn_after"] += len(wa)
        new_warnings = [w for w in wa if w not in wb]
        figures["new_warn"] += len(new_warnings)
        problems += ["new " + w for w in new_warnings]
        tb, ta = tags(original), tags(copy)
        changed = sorted({tag_name(l) for l in set(tb) ^ set(ta)})
        outside = [t for t in changed if t not in asked | always | moved]
        figures["changed_tags"] += len(outside)
        problems += ["changed " + t for t in outside]
        if problems:
            figures["bad_files"] += 1
            print("  %s: %s" % (base, "; ".join(problems)))
        os.remove(copy)
    failed = failed or figures["bad_files"] > 0
    print("%s: %d files, %d written, %d refused; exiftool warnings %d before, %d after, %d new; "
          "%d tags changed outside the edit; %d files with a fault"
          % (name, figures["files"], figures["written"], figures["refused"], figures["warn_before"],
             figures["warn_after"], figures["new_warn"], figures["changed_tags"], figures["bad_files"]))
sys.exit(1 if failed else 0)
PY
