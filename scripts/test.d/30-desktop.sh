#!/usr/bin/env bash
# Desktop integration of the built program (build/): the menu entry and the
# AppStream metadata validate, `cmake --install` puts every file where menus,
# icon themes and software centres look, the Debian package carries the same
# files with the runtime dependencies, and the installed program opens its
# window with its title and icon.
set -uo pipefail
cd "$(dirname "$0")/../.."

id=io.github.kolvendar.Renamer
title="Menedżer nazw plików - Kolvendar"
icon_sizes=(16 22 24 32 48 64 128 256)
# build/ is what scripts/setup.sh builds; another build directory may be named for a local run.
build=${RENAMER_DESKTOP_BUILD_DIR:-build}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime LC_ALL=C.UTF-8

passed=0
failed=0
# Runs one check quietly; on failure prints the check's output.
check() {
  local what=$1
  shift
  if "$@" >"$tmp/out" 2>&1; then
    echo "PASS: $what"
    passed=$((passed + 1))
  else
    echo "FAIL: $what"
    sed 's/^/    /' "$tmp/out"
    failed=$((failed + 1))
  fi
}

install_into_destdir() {
  DESTDIR=$root cmake --install "$build" --prefix /usr
}

installed_files_are_where_menus_look() {
  local missing=0 file
  local files=(
    usr/bin/kolvendar-renamer
    usr/bin/kolvendar
    usr/share/man/man1/kolvendar.1.gz
    "usr/share/applications/$id.desktop"
    "usr/share/metainfo/$id.metainfo.xml"
    "usr/share/icons/hicolor/scalable/apps/$id.svg"
  )
  for size in "${icon_sizes[@]}"; do
    files+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
  done
  for file in "${files[@]}"; do
    [ -f "$root/$file" ] || { echo "missing: /$file"; missing=1; }
  done
  for program in kolvendar-renamer kolvendar; do
    [ -x "$root/usr/bin/$program" ] || { echo "not executable: /usr/bin/$program"; missing=1; }
  done
  return $missing
}

png_icons_have_their_sizes() {
  local wrong=0 size png
  for size in "${icon_sizes[@]}"; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    file -b "$png" | grep -q "^PNG image data, $size x $size," || { echo "$png: $(file -b "$png")"; wrong=1; }
  done
  return $wrong
}

# desktop-file-validate prints its complaints but exits 0 on mere hints, so
# any output counts as a failure.
desktop_entry_is_valid() {
  local entry=$root/usr/share/applications/$id.desktop
  local report
  report=$(desktop-file-validate "$entry" 2>&1) || { echo "$report"; return 1; }
  [ -z "$report" ] || { echo "$report"; return 1; }
  grep -qx 'Exec=/usr/bin/kolvendar-renamer' "$entry" || { echo "want Exec=/usr/bin/kolvendar-renamer, have:"; grep '^Exec' "$entry"; return 1; }
  grep -qx "Icon=$id" "$entry" || { echo "want Icon=$id, have:"; grep '^Icon' "$entry"; return 1; }
  grep -qx "Name\[pl\]=$title" "$entry" || { echo "want Name[pl]=$title, have:"; grep '^Name' "$entry"; return 1; }
}

metainfo_is_valid_and_names_the_entry() {
  local metainfo=$root/usr/share/metainfo/$id.metainfo.xml
  appstreamcli validate --no-net "$metainfo" || return 1
  grep -q "<id>$id</id>" "$metainfo" || { echo "component id is not $id"; return 1; }
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    { echo "launchable does not name $id.desktop"; return 1; }
}

program_stays_up_on_the_offscreen_platform() {
  local status=0
  QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/kolvendar-renamer" >/dev/null || status=$?
  [ "$status" -eq 124 ] || { echo "ended by itself with status $status instead of running until stopped"; return 1; }
}

# Runs inside xvfb-run: starts the program, waits up to 10 s for its visible
# top-level window and checks its title and that it carries an icon.
probe_window() {
  "$PROBE_PROGRAM" >/dev/null 2>"$PROBE_LOG" &
  local pid=$! window="" tries
  for tries in $(seq 50); do
    for candidate in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
      xwininfo -id "$candidate" | grep -q 'Map State: IsViewable' || continue
      xprop -id "$candidate" WM_CLASS | grep -q '"kolvendar-renamer"' && window=$candidate
    done
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  local status=0
  if [ -z "$window" ]; then
    echo "no window of kolvendar-renamer appeared"
    cat "$PROBE_LOG"
    status=1
  else
    local name
    name=$(xprop -id "$window" _NET_WM_NAME)
    [ "$name" = "_NET_WM_NAME(UTF8_STRING) = \"$PROBE_TITLE\"" ] || { echo "title: $name"; status=1; }
    xprop -id "$window" -f _NET_WM_ICON 32c _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) = [1-9]' ||
      { echo "the window has no icon"; status=1; }
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return $status
}

window_shows_its_title_and_icon() {
  # xvfb-run is a POSIX shell script, which drops exported bash functions.
  { declare -f probe_window; echo probe_window; } >"$tmp/probe.sh"
  # The test command runs everything else on the offscreen platform; this
  # check needs a real X window.
  QT_QPA_PLATFORM=xcb PROBE_PROGRAM=$root/usr/bin/kolvendar-renamer PROBE_TITLE=$title PROBE_LOG=$tmp/probe.log \
    timeout 60 xvfb-run -a bash "$tmp/probe.sh"
}

debian_package_carries_the_files_and_dependencies() {
  # Made under a group-writable umask: the package's modes must not follow it.
  (umask 0002 && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/deb") >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log"; return 1; }
  local deb
  deb=$(ls "$tmp"/deb/kolvendar-renamer_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || { echo "cpack made no kolvendar-renamer_*.deb"; cat "$tmp/cpack.log"; return 1; }
  local depends status=0 dep
  depends=$(dpkg-deb -f "$deb" Depends)
  # The two Qt loads at run time, and one found by dpkg-shlibdeps.
  for dep in qt6-qpa-plugins qt6-translations-l10n libqt6widgets6; do
    [[ ", $depends," == *", $dep"[\ ,]* ]] || { echo "Depends lacks $dep: $depends"; status=1; }
  done
  local contents
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for file in ./usr/bin/kolvendar-renamer ./usr/bin/kolvendar ./usr/share/man/man1/kolvendar.1.gz \
              "./usr/share/applications/$id.desktop" \
              "./usr/share/metainfo/$id.metainfo.xml" "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
              ./usr/share/man/man1/kolvendar-renamer.1.gz ./usr/share/doc/kolvendar-renamer/changelog.Debian.gz \
              ./usr/share/doc/kolvendar-renamer/copyright; do
    grep -qx -- "$file" <<<"$contents" || { echo "package lacks $file"; status=1; }
  done
  local modes
  modes=$(dpkg-deb -c "$deb" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--)$/ && !($1 == "-rwxr-xr-x" && ($6 == "./usr/bin/kolvendar-renamer" || $6 == "./usr/bin/kolvendar")) {print $1, $6}')
  [ -z "$modes" ] || { echo "modes other than 0755 for directories and 0644 for files:"; echo "$modes"; status=1; }
  local stray
  stray=$(grep -v -e '^\./usr/$' -e '^\./usr/bin/' -e '^\./usr/share/' <<<"$contents")
  [ -z "$stray" ] || { echo "files outside /usr/bin and /usr/share:"; echo "$stray"; status=1; }
  dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$id.desktop" |
    grep -qx 'Exec=/usr/bin/kolvendar-renamer' || { echo "the packaged entry does not run /usr/bin/kolvendar-renamer"; status=1; }
  return $status
}

the_package() {
  ls "$tmp"/deb/kolvendar-renamer_*.deb 2>/dev/null | head -n 1
}

# The tags go to $tmp/lintian.txt, shown after the check whatever its
# outcome; only errors fail it.
debian_package_has_no_lintian_error() {
  local deb
  deb=$(the_package)
  [ -n "$deb" ] || { echo "no package was made"; return 1; }
  local status=0
  lintian --fail-on error "$deb" >"$tmp/lintian.txt" 2>"$tmp/lintian.err" || status=$?
  grep -v 'running with root privileges is not recommended' "$tmp/lintian.err" || true
  return $status
}

# Stripped, position-independent, relocations read-only and bound at
# start-up, the stack protector linked in.
packaged_program_is_stripped_and_hardened() {
  local deb
  deb=$(the_package)
  [ -n "$deb" ] || { echo "no package was made"; return 1; }
  dpkg-deb -x "$deb" "$tmp/unpacked"
  local program status=0
  # The window and the terminal command alike.
  for program in "$tmp"/unpacked/usr/bin/kolvendar-renamer "$tmp"/unpacked/usr/bin/kolvendar; do
    # Each output is read whole: grep -q ending early would fail the pipe.
    local kind segments dynamic symbols
    kind=$(file -b "$program")
    segments=$(readelf -lW "$program")
    dynamic=$(readelf -dW "$program")
    symbols=$(readelf --dyn-syms -W "$program")
    grep -q '^ELF .* pie executable,.*, stripped$' <<<"$kind" || { echo "$program: $kind"; status=1; }
    grep -q GNU_RELRO <<<"$segments" || { echo "$program: no RELRO segment"; status=1; }
    grep -q 'FLAGS.*BIND_NOW\|FLAGS_1.*NOW' <<<"$dynamic" || { echo "$program: relocations not bound at start-up"; status=1; }
    grep -q ' __stack_chk_fail' <<<"$symbols" || { echo "$program: no stack protector"; status=1; }
  done
  return $status
}

check "cmake --install into a DESTDIR" install_into_destdir
check "installed files are where menus and icon themes look" installed_files_are_where_menus_look
check "PNG icons have their sizes" png_icons_have_their_sizes
check "desktop entry validates and runs the installed program" desktop_entry_is_valid
check "AppStream metadata validates and names the desktop entry" metainfo_is_valid_and_names_the_entry
check "installed program stays up on the offscreen platform" program_stays_up_on_the_offscreen_platform
check "installed program's window shows its title and icon" window_shows_its_title_and_icon
check "Debian package carries the files and the runtime dependencies" debian_package_carries_the_files_and_dependencies
check "lintian reports no error on the Debian package" debian_package_has_no_lintian_error
[ -s "$tmp/lintian.txt" ] && sed 's/^/    /' "$tmp/lintian.txt"
check "packaged program is stripped and hardened" packaged_program_is_stripped_and_hardened

echo "desktop: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
