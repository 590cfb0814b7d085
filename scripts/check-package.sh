#!/usr/bin/env bash
# Checks the Debian package that ./package.sh makes from build/: lintian, its file list and
# dependencies, the desktop entry and AppStream metadata as installed, and a start of the packaged
# program under Xvfb, whose window must appear with the class its desktop entry names.
# ./test.sh runs it after the tests of build/.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "check-package.sh: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian desktop-file-validate appstreamcli Xvfb \
    xdotool xprop; do
    command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh installs it"
done

source scripts/lib/scratch-display.sh

deb=$(./package.sh "$work" | tail -1)
version=$(dpkg-deb --field "$deb" Version)
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
[ "$version" = "$project_version" ] ||
    fail "the package's version $version is not the project's VERSION $project_version"
[ "$(basename "$deb")" = "vantoro_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "unexpected package name $(basename "$deb")"
echo "check-package.sh: built $(basename "$deb")"

if ! lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log"
    fail "lintian reports errors or warnings"
fi
grep -v 'running with root privileges' "$work/lintian.log" || true

# Every file with its mode and owner; directories are checked apart.
cat >"$work/expected" <<'LIST'
-rw-r--r-- root/root ./usr/share/applications/vantoro.desktop
-rw-r--r-- root/root ./usr/share/doc/vantoro/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/vantoro/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/vantoro.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/16x16/apps/vantoro.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/22x22/apps/vantoro.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/24x24/apps/vantoro.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/vantoro.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/vantoro.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/vantoro.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/vantoro.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/vantoro.svg
-rw-r--r-- root/root ./usr/share/man/man1/vantoro.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/example.quennick.vantoro.metainfo.xml
-rwxr-xr-x root/root ./usr/bin/vantoro
LIST
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | LC_ALL=C sort >"$work/files"
if ! diff -u "$work/expected" "$work/files"; then
    fail "the package's files differ from the list above (- expected, + packaged)"
fi
if dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' |
    grep .; then
    fail "directories above are not drwxr-xr-x root/root"
fi

depends=$(dpkg-deb --field "$deb" Depends)
for dependency in libc6 libjpeg62-turbo libqt6widgets6 qt6-qpa-plugins xdg-utils; do
    [[ ", $depends," == *", $dependency "* || ", $depends," == *", $dependency,"* ]] ||
        fail "Depends lacks $dependency: $depends"
done
# The program uses Qt's private interface: it needs the very Qt version it was built with.
[[ $depends =~ qt6-base(-private)?-abi\ \(=\ [0-9.]+\) ]] ||
    fail "Depends lacks Qt's ABI (qt6-base-abi or qt6-base-private-abi): $depends"
recommends=$(dpkg-deb --field "$deb" Recommends)
[ "$recommends" = "qt6-wayland" ] || fail "Recommends is not qt6-wayland: $recommends"
if ! apt-get install --simulate "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log"
    fail "apt cannot install the package's dependencies"
fi

root=$work/root
dpkg-deb --extract "$deb" "$root"
entry=$root/usr/share/applications/vantoro.desktop
metainfo=$root/usr/share/metainfo/example.quennick.vantoro.metainfo.xml
# Hints fail too, apart from appstreamcli's note that the home page's domain is under a test TLD,
# and AppStream 1.0's (Debian 13's) notes that <developer_name> is deprecated for <developer>:
# AppStream 0.16 (Debian 12's) knows only <developer_name>, and 1.0 still reads it.
if ! desktop-file-validate "$entry" >"$work/desktop.log" 2>&1 || [ -s "$work/desktop.log" ]; then
    cat "$work/desktop.log"
    fail "desktop-file-validate finds faults in the desktop entry"
fi
if ! appstreamcli validate --no-net --no-color "$metainfo" >"$work/appstream.log" 2>&1 ||
    grep -E '^[EWIP]: ' "$work/appstream.log" |
    grep -qvE ' (cid-maybe-not-rdns|developer-name-tag-deprecated|developer-info-missing)( |$)'; then
    cat "$work/appstream.log"
    fail "appstreamcli finds faults in the metainfo"
fi
! grep -q '^MimeType=' "$entry" ||
    fail "the desktop entry claims file types, but the program reads no command line"
grep -q '<launchable type="desktop-id">vantoro.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch vantoro.desktop"
grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "the metainfo has no release entry for $version"
size_pattern='s/^PNG image data, ([0-9]+) x ([0-9]+),.*/width="\1" height="\2"/'
shot=$(file -b data/screenshots/shrunk.png | sed -E "$size_pattern")
grep -q "$shot" "$metainfo" ||
    fail "the metainfo's screenshot size is not $shot, that of data/screenshots/shrunk.png"

icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "the desktop entry's icon $icon is not in the package"

# Start the packaged program on a display of its own and wait for its window.
program=$root/usr/bin/vantoro
if ldd "$program" | grep 'not found'; then
    fail "the packaged program misses the libraries above"
fi
start_xvfb || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -1) || true
if [ -z "$window" ] || ! kill -0 "$app" 2>/dev/null; then
    cat "$work/program.log"
    fail "the packaged program showed no window within 20 seconds"
fi
class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$class" = "$wm_class" ] ||
    fail "the window's class is \"$class\" but the desktop entry's StartupWMClass is \"$wm_class\""
echo "check-package.sh: the packaged program shows its window (class $class); all checks pass"
