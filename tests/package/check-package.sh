#!/usr/bin/env bash
# Builds the Debian package of a built tree and checks it as a user meets it: the files it
# holds and its control data, the desktop entry and AppStream data against their validators,
# the programs run from a scratch root, every man page rendered and held to its program's
# --help, the bash completion at work, and the venue controller's service: its unit accepted
# by systemd's checks, its user made, its example venue file accepted, nothing enabled.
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
  /usr/share/man/man1/kv90mix-editor.1.gz /usr/share/man/man8/kv90mixd.8.gz
  /usr/share/bash-completion/completions/kv90mix
  /usr/lib/udev/rules.d/70-kv90mix.rules
  "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  /usr/lib/systemd/system/kv90mixd.service /usr/lib/sysusers.d/kv90mixd.conf
  /usr/share/doc/kv90mix/examples/venue.toml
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
for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libhidapi-hidraw0 libqt6svg6 \
  libqt6httpserver6 libqt6websockets6; do
  grep -qxF "$lib" "$work/depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = sound ] || fail "section is not sound"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "version is not $version-1"
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
  sh -n "$work/control/$script" || fail "$script does not parse"
done
grep -q 'udevadm trigger' "$work/control/postinst" || fail "postinst does not apply the udev rule"
grep -q 'systemd-sysusers /usr/lib/sysusers.d/kv90mixd.conf' "$work/control/postinst" ||
  fail "postinst does not make the venue controller's user"
grep -q 'systemctl stop kv90mixd' "$work/control/prerm" || fail "prerm leaves kv90mixd running"
# The service is installed, never enabled or started by the package.
if grep -nE 'systemctl (enable|start|restart)|deb-systemd-(helper|invoke)' "$work"/control/*inst \
  "$work"/control/*rm; then
  fail "a maintainer script enables or starts the service"
fi
! grep -q '^/etc/systemd/' "$work/contents" || fail "the package enables a unit"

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
sbin=$root/usr/sbin
[ "$("$sbin/kv90mixd" --version)" = "kv90mixd $version" ] || fail "kv90mixd --version"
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
pages=("$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/man8/*.8.gz)
for page in "${pages[@]}"; do
  name=$(basename "$page" | sed 's/\.[0-9]\.gz$//')
  program=$bin/$name
  [ -x "$program" ] || program=$sbin/$name
  LC_ALL=C MANWIDTH=80 man --nh --nj --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.err" ||
    fail "man cannot render $page"
  [ ! -s "$work/$name.err" ] || { cat "$work/$name.err" >&2; fail "man warns on $page"; }
  if [ -x "$program" ]; then
    QT_QPA_PLATFORM=offscreen help_texts "$program" >"$work/$name.help"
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

# The venue controller's service. The unit runs the packaged program as the user the
# package's sysusers file makes, and writes only below its state folder, where the example
# venue file puts the audit log.
unit=$root/usr/lib/systemd/system/kv90mixd.service
unit_value() { sed -n "s/^$1=//p" "$unit"; }
exec_start=$(unit_value ExecStart)
[ "${exec_start%% *}" = /usr/sbin/kv90mixd ] || fail "the unit runs ${exec_start%% *}"
[[ $exec_start == *" --config /etc/kv90mix/venue.toml" ]] ||
  fail "the unit does not read /etc/kv90mix/venue.toml: $exec_start"
sysusers=$root/usr/lib/sysusers.d/kv90mixd.conf
user=$(unit_value User)
[ -n "$user" ] && [ "$(awk '$1 == "u" {print $2}' "$sysusers")" = "$user" ] ||
  fail "the unit's user '$user' is not the one the sysusers file makes"
state=/var/lib/$(unit_value StateDirectory)
[ "$(unit_value ReadWritePaths)" = "$state" ] || fail "the unit may write beyond $state"
example=$root/usr/share/doc/kv90mix/examples/venue.toml
audit=$(sed -n 's/^audit = "\(.*\)"/\1/p' "$example")
[ "$(dirname "$audit")" = "$state" ] || fail "the example's audit log $audit is outside $state"
if command -v systemd-analyze >/dev/null; then
  # verify exits 0 on unknown keys and bad values; it must not say a word. The copy runs the
  # program of the scratch root, and its man page is looked up there.
  sed "s#^ExecStart=/#ExecStart=$root/#" "$unit" >"$work/kv90mixd.service"
  MANPATH=$root/usr/share/man systemd-analyze verify "$work/kv90mixd.service" >"$work/verify.log" 2>&1 &&
    [ ! -s "$work/verify.log" ] || { cat "$work/verify.log" >&2; fail "systemd-analyze verify refuses the unit"; }
  # The hardening as systemd scores it: exposure 2.0 ("OK") at most.
  if systemd-analyze security --help | grep -q -- --offline; then
    MANPATH=$root/usr/share/man systemd-analyze security --offline=true --threshold=20 \
      "$work/kv90mixd.service" >"$work/security.log" 2>&1 ||
      { tail -n 1 "$work/security.log" >&2; fail "the unit is exposed beyond 2.0"; }
  fi
fi
if command -v systemd-sysusers >/dev/null; then
  mkdir -p "$work/sysroot/etc"
  systemd-sysusers --root="$work/sysroot" - <"$sysusers" >"$work/sysusers.log" 2>&1 ||
    { cat "$work/sysusers.log" >&2; fail "systemd-sysusers refuses $sysusers"; }
  IFS=: read -r _ _ _ _ _ home shell < <(grep "^$user:" "$work/sysroot/etc/passwd")
  [ "$home" = "$state" ] && [[ $shell == */nologin ]] ||
    fail "the user $user gets home $home and shell $shell"
  grep -q "^dialout:.*[:,]$user\(,\|$\)" "$work/sysroot/etc/group" ||
    fail "the user $user may not open serial ports"
fi
# The example venue file as the shipped program reads it, its boxes and files moved to
# loopback and this scratch folder.
printf 'check installer %s\n' 0123456789abcdef0123 >"$work/tokens"
chmod 600 "$work/tokens"
sed -e 's/tcp 192\.168\.[0-9.]*:/tcp 127.0.0.1:/' -e "s#^tokens = .*#tokens = \"$work/tokens\"#" \
  -e "s#^audit = .*#audit = \"$work/audit.jsonl\"#" "$example" >"$work/venue.toml"
ROOM2_PASSWORD=1234 "$sbin/kv90mixd" --check --config "$work/venue.toml" >"$work/check.log" 2>&1 ||
  { cat "$work/check.log" >&2; fail "kv90mixd --check refuses the example venue file"; }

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
