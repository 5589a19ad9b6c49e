#!/usr/bin/env bash
# Builds the Debian package of a built tree and checks it as a user meets it: the files it
# holds and its control data, the desktop entry and AppStream data against their validators,
# the programs run from a scratch root, every man page rendered and held to its program's
# --help, and the bash completion at work.
# Usage: check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}
app_id=org.kv90mix.Editor

# The package, built beside the build tree so a developer's own `make package` stays.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
deb=$(ls "$work"/out/*.deb)

# What it holds: the programs and their Linux files.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#' >"$work/contents"
expected=(
  /usr/bin/kv90mix /usr/bin/kv90mix-sim /usr/bin/kv90mix-editor /usr/sbin/kv90mixd
  /usr/share/man/man1/kv90mix.1.gz /usr/share/man/man1/kv90mix-sim.1.gz
  /usr/share/man/man1/kv90mix-editor.1.gz
  /usr/share/bash-completion/completions/kv90mix
  /usr/lib/udev/rules.d/70-kv90mix.rules
  "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
)
for size in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
programs=$(grep '^/usr/bin/.' "$work/contents" | sort | tr '\n' ' ')
[ "$programs" = "$(printf '%s\n' "${expected[@]}" | grep '^/usr/bin/' | sort | tr '\n' ' ')" ] ||
  fail "unexpected programs in the package: $programs"

# Control data: dependencies read from the shared libraries (and the SVG plugins the editor's
# window icon needs), the section, the udev reload.
depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone, one a line ("libc6 (>= 2.34)" -> "libc6").
printf '%s\n' "$depends" | tr ',' '\n' | awk '{print $1}' >"$work/depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libhidapi-hidraw0 libqt6svg6; do
  grep -qxF "$lib" "$work/depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = sound ] || fail "section is not sound"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "version is not $version-1"
dpkg-deb -e "$deb" "$work/control"
sh -n "$work/control/postinst" || fail "postinst does not parse"
grep -q 'udevadm trigger' "$work/control/postinst" || fail "postinst does not apply the udev rule"

root=$work/root
dpkg -x "$deb" "$root"

# The udev rule grants the seat's user the box's hidraw node and nothing more.
rule=$(grep -v -e '^#' -e '^$' "$root/usr/lib/udev/rules.d/70-kv90mix.rules")
[ "$(printf '%s\n' "$rule" | wc -l)" = 1 ] || fail "the udev file holds more than one rule"
for part in 'SUBSYSTEM=="hidraw"' 'ATTRS{idVendor}=="0168"' 'ATTRS{idProduct}=="0821"' \
  'TAG+="uaccess"'; do
  [[ $rule == *"$part"* ]] || fail "the udev rule lacks $part"
done
if [[ $rule == *MODE* || $rule == *GROUP* || $rule == *OWNER* ]]; then
  fail "the udev rule grants more than the seat's user: $rule"
fi

# The installed desktop entry and AppStream data.
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
# Some errors do not yet set the validator's exit code ("will be fatal in the future").
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 && ! grep -qE 'error|warning' "$work/desktop.log" ||
  { cat "$work/desktop.log" >&2; fail "desktop-file-validate refuses $desktop"; }
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli refuses $metainfo"; }

# The programs run from the scratch root.
bin=$root/usr/bin
[ "$("$bin/kv90mix" --version)" = "kv90mix $version" ] || fail "kv90mix --version"
[ "$("$bin/kv90mix-sim" --version)" = "kv90mix-sim $version" ] || fail "kv90mix-sim --version"
[ "$("$bin/../sbin/kv90mixd" --version)" = "kv90mixd $version" ] || fail "kv90mixd --version"
[ "$("$bin/kv90mix-editor" --version)" = "kv90mix-editor $version" ] ||
  fail "kv90mix-editor --version"
"$bin/kv90mix" --help >/dev/null || fail "kv90mix --help"
"$bin/kv90mix" prs new "$work/default.prs" >/dev/null || fail "kv90mix prs new"
[ "$(stat -c %s "$work/default.prs")" = 1583 ] || fail "kv90mix prs new wrote no preset file"
"$bin/kv90mix" prs show "$work/default.prs" >/dev/null || fail "kv90mix prs show"

# Every help text of a program: its own and those of its commands, two levels deep.
help_texts() {
  local program=$1
  shift
  local text
  text=$("$program" "$@" --help)
  printf '%s\n' "$text"
  [ $# -lt 2 ] || return 0
  for command in $(printf '%s\n' "$text" | sed -n 's/^  \([a-z][a-z0-9-]*\)  .*/\1/p'); do
    help_texts "$program" "$@" "$command"
  done
}
options_in() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }

# The reference sections of a rendered page (examples may show other programs' options).
reference_part() { awk '/^[A-Z]/ { keep = ($1 == "OPTIONS" || $1 == "COMMANDS") } keep'; }

# Each man page renders without a warning, names every option its program has, and describes
# no option the program lacks.
pages=("$root"/usr/share/man/man1/*.1.gz)
for page in "${pages[@]}"; do
  name=$(basename "$page" .1.gz)
  LC_ALL=C MANWIDTH=80 man --nh --nj --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.err" ||
    fail "man cannot render $page"
  [ ! -s "$work/$name.err" ] || { cat "$work/$name.err" >&2; fail "man warns on $page"; }
  if [ -x "$bin/$name" ]; then
    QT_QPA_PLATFORM=offscreen help_texts "$bin/$name" >"$work/$name.help"
    options_in <"$work/$name.help" >"$work/$name.help-options"
    options_in <"$work/$name.txt" >"$work/$name.page-options"
    missing=$(comm -23 "$work/$name.help-options" "$work/$name.page-options" | tr '\n' ' ')
    [ -z "$missing" ] || fail "the man page of $name lacks $missing"
    stale=$(reference_part <"$work/$name.txt" | options_in | comm -13 "$work/$name.help-options" - |
      tr '\n' ' ')
    [ -z "$stale" ] || fail "the man page of $name describes options it lacks: $stale"
    for command in $(sed -n 's/^  \([a-z][a-z0-9-]*\)  .*/\1/p' "$work/$name.help"); do
      grep -qw -- "$command" "$work/$name.txt" || fail "the man page of $name lacks $command"
    done
  fi
done

# The completion proposes commands, channels, words and files of the right kind.
mkdir "$work/files" "$work/files/folder"
touch "$work/files/a.prs" "$work/files/B.PRS" "$work/files/c.unt" "$work/files/d.txt"
complete_line() {
  (cd "$work/files" && bash -c '
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()
    _kv90mix
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
    "$root/usr/share/bash-completion/completions/kv90mix" "$@")
}
check_completion() {
  local expect=$1
  shift
  local got
  got=$(complete_line "$@")
  [ "$got" = "$expect" ] || fail "completing '$*' gave '$got', not '$expect'"
}
check_completion "prs " kv90mix pr
check_completion "diff " kv90mix prs d
check_completion "B.PRS a.prs folder " kv90mix prs show ""
check_completion "c.unt folder " kv90mix --tcp 10.0.0.2 backup ""
check_completion "Out1 Out2 Out3 Out4 Out5 Out6 " kv90mix curve a.prs --channel O
check_completion "forget memorize u01 " kv90mix --usb memory-mode ""
check_completion "--channel --csv " kv90mix curve a.prs --c
check_completion "--channel " kv90mix prs export-eq a.prs --ch
check_completion "apo rew " kv90mix prs export-eq a.prs --format ""
check_completion "B.PRS a.prs c.unt d.txt folder " kv90mix prs import-eq a.prs --from ""
check_completion "B.PRS a.prs folder " kv90mix prs import-eq a.prs --from d.txt -o ""
echo "check-package: $(basename "$deb") holds ${#expected[@]} checked files; all checks passed"
