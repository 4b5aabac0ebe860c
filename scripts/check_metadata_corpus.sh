#!/usr/bin/env bash
# Writes and deletes a GPS position in copies of real camera JPEGs (by default
# ExifTool's test images in /tmp/camera-files, unpacked there by
# ../shared/tools/real-camera-files.sh when it holds none) and
# checks each result with ExifTool: no warning of `exiftool -validate` that the
# original did not have, and no tag outside the GPS data changed, maker notes
# and embedded pictures (compared byte for byte) included. Three runs:
#   write       the position written into the photo as it is (an XMP copy of
#               the position, where the photo has one, must say the same)
#   delete      the position deleted from the photo as it is, and from the written one
#   write-new   the position written into the photo with its EXIF block taken
#               away first: the new block may add only the tags EXIF requires
# Prints a line per photo that fails and the figures of each run; exits 1
# when any photo fails.
#
#   scripts/check_metadata_corpus.sh [CORPUS_DIR] [path/to/orv_metadata_tool]
# The tool defaults to the build's (built when missing).
set -uo pipefail

# shellcheck source=lib/camera_corpus.sh
source "$(dirname "$0")/lib/camera_corpus.sh"
enter_camera_corpus "${1:-/tmp/camera-files}" "$ORV_CORPUS_ROOT/build" "${2:-}" exiftool python3

# The photo's tags as JSON, binary values (maker notes, thumbnails, previews)
# included as base64; composite tags left out (they follow from the others).
tags() { exiftool -j -a -G1 -n -b -e -api LargeFileSupport=1 "$1" 2>/dev/null; }
warnings() { exiftool -validate -warning -a -s -s -s "$1" 2>/dev/null | sed 1d | sort -u; }

# compare KIND BEFORE.json AFTER.json BEFORE.warn AFTER.warn NAME: prints a
# reason and returns 1 when the result is not as it should be.
compare() {
  python3 - "$@" <<'EOF'
import json, sys
kind, before_json, after_json, before_warn, after_warn, name, before_size, after_size = sys.argv[1:]
growth = int(after_size) - int(before_size)

def load(path):
    pairs = []
    with open(path) as f:
        text = f.read()
    if not text.strip():
        return pairs
    json.loads(text, object_pairs_hook=lambda p: pairs.extend(p) or {})
    return pairs

def is_xmp_gps(key):
    group, _, tag = key.partition(':')
    return group.startswith('XMP') and tag.startswith('GPS')

def keep(key):
    group, _, tag = key.partition(':')
    if key in ('SourceFile',) or group in ('System', 'ExifTool', 'GPS'):
        return False
    # The XMP copy of the position is checked on its own below.
    return not is_xmp_gps(key)

def tagset(path):
    out = {}
    for key, value in load(path):
        if keep(key):
            out.setdefault(key, []).append(json.dumps(value, sort_keys=True))
    return out

before, after = tagset(before_json), tagset(after_json)
# Whoever writes XMP names its own toolkit: the packet is written again (or
# taken away, holding nothing else) where it held a copy of the position.
if any(is_xmp_gps(k) for k, _ in load(before_json)):
    before.pop('XMP-x:XMPToolkit', None)
    after.pop('XMP-x:XMPToolkit', None)
# What EXIF requires of a JPEG, which the new block adds.
added_ok = {'IFD0:XResolution', 'IFD0:YResolution', 'IFD0:ResolutionUnit', 'IFD0:YCbCrPositioning',
            'ExifIFD:ExifVersion', 'ExifIFD:ComponentsConfiguration', 'ExifIFD:FlashpixVersion',
            'ExifIFD:ColorSpace', 'ExifIFD:ExifImageWidth', 'ExifIFD:ExifImageHeight',
            'File:ExifByteOrder'}
problems = []
for key in sorted(set(before) | set(after)):
    if before.get(key) == after.get(key):
        continue
    # A photo without EXIF gets the tags EXIF requires with its new block.
    new_block = kind == 'write-new' or not any(k.startswith('IFD0:') for k in before)
    if new_block and key not in before and key in added_ok:
        continue
    # ExifTool gives where the MPF previews start counted from the file's
    # start, and the first picture's length: both follow the head's growth.
    group, _, tag = key.partition(':')
    if (tag == 'MPImageStart' or (key == 'MPImage1:MPImageLength')) and before.get(key) and after.get(key) \
            and len(before[key]) == len(after[key]) == 1:
        b, a = int(json.loads(before[key][0])), int(json.loads(after[key][0]))
        if (b == 0 and a == 0) or a - b == growth:
            continue
    problems.append('%s: %s -> %s' % (key, str(before.get(key))[:60], str(after.get(key))[:60]))

new_warnings = sorted(set(open(after_warn).read().splitlines()) - set(open(before_warn).read().splitlines()))
if kind in ('write', 'write-new'):
    gps = [k for k, _ in load(after_json) if k.startswith('GPS:')]
    if sorted(gps) != sorted(['GPS:GPSVersionID', 'GPS:GPSLatitudeRef', 'GPS:GPSLatitude',
                              'GPS:GPSLongitudeRef', 'GPS:GPSLongitude']):
        problems.append('GPS tags: %s' % gps)
    # An XMP copy of the position says what EXIF now says, and loses what
    # described the old fix; XMP without a position gets none.
    written = (40.4168, -3.7038) if kind == 'write' else (-33.8688, 151.2093)
    xmp_before = {k: v for k, v in load(before_json) if is_xmp_gps(k)}
    xmp_after = {k: v for k, v in load(after_json) if is_xmp_gps(k)}
    had_position = any(k.endswith((':GPSLatitude', ':GPSLongitude')) for k in xmp_before)
    for key, value in sorted(xmp_after.items()):
        tag = key.partition(':')[2]
        if had_position and tag in ('GPSLatitude', 'GPSLongitude'):
            want = written[0] if tag == 'GPSLatitude' else written[1]
            if abs(float(value) - want) > 1e-6:
                problems.append('XMP %s: %s, not %s' % (key, value, want))
        elif key in xmp_before and tag == 'GPSVersionID':
            if str(value) != '2.2.0.0':
                problems.append('XMP %s: %s' % (key, value))
        else:
            problems.append('XMP GPS tag %s: %s -> %s' % (key, xmp_before.get(key), value))
else:
    gps = [k for k, _ in load(after_json) if k.startswith('GPS:') or is_xmp_gps(k)]
    if gps:
        problems.append('GPS tags left: %s' % gps)
print('%d %d' % (len(problems), len(new_warnings)))
for p in problems:
    print('  changed %s' % p)
for w in new_warnings:
    print('  new warning %s' % w)
sys.exit(1 if problems or new_warnings else 0)
EOF
}

declare -A files warned_before warned_after changed failed refused
for kind in write delete write-new; do
  files[$kind]=0; warned_before[$kind]=0; warned_after[$kind]=0; changed[$kind]=0; failed[$kind]=0; refused[$kind]=0
done

# check KIND ORIGINAL RESULT NAME STATUS-OF-THE-WRITE
check() {
  local kind=$1 original=$2 result=$3 name=$4 status=$5
  files[$kind]=$((files[$kind] + 1))
  tags "$original" >"$work/b.json"; warnings "$original" >"$work/b.warn"
  tags "$result" >"$work/a.json"; warnings "$result" >"$work/a.warn"
  [ -s "$work/b.warn" ] && warned_before[$kind]=$((warned_before[$kind] + 1))
  [ -s "$work/a.warn" ] && warned_after[$kind]=$((warned_after[$kind] + 1))
  if [ "$status" != ok ]; then
    refused[$kind]=$((refused[$kind] + 1))
    if ! cmp -s "$original" "$result"; then
      echo "$kind $name: refused ($status) but the file changed"; failed[$kind]=$((failed[$kind] + 1))
    fi
    echo "$kind $name: refused: $status"
    return
  fi
  local out
  out="$(compare "$kind" "$work/b.json" "$work/a.json" "$work/b.warn" "$work/a.warn" "$name" \
    "$(stat -c %s "$original")" "$(stat -c %s "$result")")"
  local rc=$?
  local n_changed="${out%% *}"
  [ "$n_changed" != 0 ] && changed[$kind]=$((changed[$kind] + 1))
  if [ $rc -ne 0 ]; then
    failed[$kind]=$((failed[$kind] + 1))
    echo "$kind $name:"; echo "$out" | sed 1d
  fi
}

for photo in "$corpus"/*.jpg; do
  name="$(basename "$photo")"
  cp "$photo" "$work/orig.jpg"

  cp "$photo" "$work/w.jpg"
  status="$("$tool" gps-write "$work/w.jpg" 40.4168 -3.7038)"
  check write "$work/orig.jpg" "$work/w.jpg" "$name" "$status"

  cp "$photo" "$work/d.jpg"
  status="$("$tool" gps-delete "$work/d.jpg")"
  check delete "$work/orig.jpg" "$work/d.jpg" "$name" "$status"
  if ! cmp -s "$work/w.jpg" "$work/orig.jpg"; then
    cp "$work/w.jpg" "$work/wd.jpg"
    status="$("$tool" gps-delete "$work/wd.jpg")"
    check delete "$work/orig.jpg" "$work/wd.jpg" "$name (written, then deleted)" "$status"
  fi

  cp "$photo" "$work/n.jpg"
  exiftool -q -overwrite_original -exif:all= "$work/n.jpg" >/dev/null 2>&1
  if exiftool -s -s -s -EXIF:all "$work/n.jpg" 2>/dev/null | grep -q .; then
    echo "write-new $name: exiftool left an EXIF block; skipped"
  else
    cp "$work/n.jpg" "$work/n0.jpg"
    status="$("$tool" gps-write "$work/n.jpg" -33.8688 151.2093)"
    check write-new "$work/n0.jpg" "$work/n.jpg" "$name" "$status"
  fi
done

bad=0
for kind in write delete write-new; do
  printf '%-10s %3d files: %3d with warnings before, %3d after; %3d with a non-GPS tag changed; %3d refused; %3d failed\n' \
    "$kind" "${files[$kind]}" "${warned_before[$kind]}" "${warned_after[$kind]}" "${changed[$kind]}" \
    "${refused[$kind]}" "${failed[$kind]}"
  bad=$((bad + failed[$kind]))
done
[ "$bad" -eq 0 ]
