#!/bin/sh
# tools/check-includes on a small tree: an include from a higher layer, one
# from a folder of the same layer, one that names no file of the tree (found
# only through a build's include path) and a folder missing from the table are
# each reported with file, line and include; includes downward, within a
# folder, beside the file and of headers generated from a template at the top
# pass; a clean tree exits 0.
set -u
source_dir=$2
check="python3 $source_dir/tools/check-includes"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/app" "$tree/display" "$tree/maps" "$tree/data" "$tree/ui/terminal" "$tree/tools/viewer"
cat > "$tree/ARCHITECTURE.md" <<'MD'
# Layers

| Folder | Layer | What |
|---|---|---|
| `app/`, `tools/` | 4 | top |
| `ui/terminal/` | 3 | seam |
| `display/`, `maps/` | 2 | screens |
| `data/` | 1 | data |
| `ui/` | 0 | toolkit |

Text after the table.
MD
for f in app/main.cpp display/screen.h display/screen.cpp maps/maps.h data/tables.h ui/console.h ui/terminal/keys.h \
         tools/viewer/main.cpp tools/viewer/picture.h build_config.h.in; do
  : > "$tree/$f"
done
cat > "$tree/app/main.cpp" <<'CPP'
#include "build_config.h"
#include "display/screen.h"
#include "ui/terminal/keys.h"
#include <vector>
CPP
printf '#include "display/screen.h"\n#include "data/tables.h"\n#include "ui/console.h"\n' > "$tree/display/screen.cpp"
printf '#include "ui/console.h"\n' > "$tree/ui/terminal/keys.h"
printf '#include "picture.h"\n#include "data/tables.h"\n' > "$tree/tools/viewer/main.cpp"

out=$($check "$tree" 2>&1) || fail "a clean tree: $out"

# Upward, sideways, the seam from below, and a folder the table lacks.
printf '\n#include "display/screen.h"\n' >> "$tree/data/tables.h"
printf '#include "maps/maps.h"\n' >> "$tree/display/screen.cpp"
printf '#include "ui/terminal/keys.h"\n' >> "$tree/display/screen.h"
mkdir -p "$tree/radio" && printf '#include "data/tables.h"\n' > "$tree/radio/rig.cpp"
printf '#include "picture.h"\n' >> "$tree/app/main.cpp"
out=$($check "$tree" 2>/dev/null)
status=$?
[ $status -eq 1 ] || fail "exit status $status, not 1: $out"
for expected in \
  'data/tables.h:2: includes "display/screen.h" from display/ (layer 2), above data/ (layer 1)' \
  'display/screen.cpp:4: includes "maps/maps.h" from maps/ (layer 2), beside display/ (layer 2)' \
  'display/screen.h:1: includes "ui/terminal/keys.h" from ui/terminal/ (layer 3), above display/ (layer 2)' \
  'radio/rig.cpp: folder radio/ is not in ARCHITECTURE.md'"'"'s layer table' \
  'app/main.cpp:5: includes "picture.h", which is neither beside it nor a path from the top of the tree'; do
  echo "$out" | grep -qF "$expected" || fail "not reported: $expected
in: $out"
done
[ "$(echo "$out" | wc -l)" -eq 5 ] || fail "more than the five problems: $out"

# No table: a usage error, not a pass.
printf '# nothing here\n' > "$tree/ARCHITECTURE.md"
$check "$tree" >/dev/null 2>&1
[ $? -eq 2 ] || fail "a missing layer table is not exit status 2"
echo "check-includes: all cases pass"
