#!/usr/bin/env bash
# The menu scenes are written by tools/make_menu_scenes.py: fails when the checked-in files are not
# exactly what it writes (edit the generator, run it, commit both).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 tools/make_menu_scenes.py --out "$out" >/dev/null
status=0
while IFS= read -r f; do
  rel=${f#"$out"/}
  if ! cmp -s "$f" "content/$rel"; then
    echo "content/$rel differs from what tools/make_menu_scenes.py writes"
    status=1
  fi
done < <(find "$out" -type f | sort)
[ $status -eq 0 ] && echo "generated menu content matches ($(find "$out" -type f | wc -l) files)"
exit $status
