#!/usr/bin/env bash
# Fails when a source file of a layer includes a header of a layer above it,
# or a header of a folder private to another layer (operations/internal/).
# Every quoted or angled include whose first folder is a folder of this
# project must name the file's own folder or one the rules below allow.
#   tools/check-layers.sh [SOURCE_ROOT]
# Runs as the ctest test "layers".
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
set -f  # the rules hold globs for matching, never for file names

# Which files (a folder, or a path pattern) may include what, besides their own
# folder: folders (any header in them) or single headers. "-" allows nothing.
# A file takes every line that matches it. app and cli may also name what the
# headers of operations hand out (formats, numeric).
rules=$(cat <<'EOF'
numeric/                  -
formats/                  -
synth/                    formats
operations/               formats numeric
app/                      operations formats numeric
app/model/                operations formats
faces/                    operations formats numeric
cli/                      faces operations formats numeric synth
python/                   faces operations formats numeric
cli/channel_subset_command.cpp  app/model/channel_subset_field_bounds.h  # the dialog's bounds
faces/channel_arguments.cpp     app/model/channel_subset_field_bounds.h  # the dialog's bounds
EOF
)

# Folders that only their own layer may include: operations/internal/ holds
# what the run types share, not part of what the faces may call.
private_folders=(operations/internal/)

layers=()
while read -r files _; do
    [[ $files == */ && $files != app/model/ ]] && layers+=("$files")
done <<<"$rules"

allowed_for() {  # allowed_for FILE: the allowed entries of every matching line
    local file=$1 pattern entries
    while read -r pattern entries; do
        if [[ $pattern == */ ]]; then
            [[ $file == "$pattern"* ]] || continue
        else
            # shellcheck disable=SC2053  # the pattern is a glob on purpose
            [[ $file == $pattern ]] || continue
        fi
        for entry in ${entries%%#*}; do
            [[ $entry == - ]] || printf '%s\n' "$entry"
        done
    done <<<"$rules"
}

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"]'
declare -A allowed_cache=()
failures=0
present=()
for layer in "${layers[@]}"; do [[ -d $layer ]] && present+=("$layer"); done
checked=$(find "${present[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | wc -l)

while IFS= read -r hit; do
    file=${hit%%:*}
    [[ ${hit#*:} =~ $include_line ]] || continue
    include=${BASH_REMATCH[1]}
    [[ $include == */* ]] || continue
    top=${include%%/*}
    layer=${file%%/*}
    # The dialog models are a layer of their own inside app/: no Qt, no dialog.
    [[ $file == app/model/* ]] && layer=app/model
    [[ $include == "$layer"/* ]] && continue
    # Only folders of this project count: <QtWidgets/...>, <sys/...> do not.
    [[ $top == ".." || -d $top ]] || continue
    if [[ -z ${allowed_cache[$file]+set} ]]; then
        allowed_cache[$file]=$(allowed_for "$file" | sort -u | tr '\n' ' ')
    fi
    allowed=${allowed_cache[$file]% }
    ok=false
    for entry in $allowed; do
        if [[ $entry == */* ]]; then
            [[ $include == "$entry" ]] && ok=true
        else
            [[ $top == "$entry" ]] && ok=true
        fi
    done
    if ! $ok; then
        echo "$file: includes $include, outside what $layer/ may use (${allowed:-nothing of ours})" >&2
        failures=$((failures + 1))
        continue
    fi
    for private in "${private_folders[@]}"; do
        if [[ $include == "$private"* ]]; then
            echo "$file: includes $include, which only ${private%%/*}/ may use" >&2
            failures=$((failures + 1))
        fi
    done
done < <(grep -rHE --include='*.h' --include='*.cpp' "$include_line" "${present[@]}" | sort)

if ((failures > 0)); then
    echo "layers: $failures include(s) across the layers" >&2
    exit 1
fi
echo "layers: $checked files, every include within its layer"
