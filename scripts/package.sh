#!/usr/bin/env bash
# Builds the Debian package of xmllinebreaks-compare: the command against Qt 5 and against Qt 6,
# side by side as scripts/install.sh installs them, with its manual page, its completions for
# bash, zsh and fish, and its documentation. The program xmllinebreaks is not in it.
#
#   scripts/package.sh            writes build-package/xmllinebreaks-compare_VERSION_ARCH.deb
#
# The release builds, made with Debian's hardening flags (dpkg-buildflags), are kept in
# build-package/qt5 and build-package/qt6. XML_BUILD_JOBS bounds the parallel compile jobs
# (default: every core). The package's Maintainer field is XML_PACKAGE_MAINTAINER, or else the
# author of the commit it is built from.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh cmake g++ qtbase5-dev qtdeclarative5-dev \
    qt6-base-dev qt6-5compat-dev qt6-declarative-dev libacl1-dev libattr1-dev libicu-dev \
    libgit2-dev pkg-config dpkg-dev fakeroot file
out=build-package
maintainer=${XML_PACKAGE_MAINTAINER:-$(git log -1 --format='%an <%ae>' 2>/dev/null || true)}
[ -n "$maintainer" ] || maintainer="xmllinebreaks maintainers <maintainers@localhost>"
# The changelog's date is the commit's, so that the same tree makes the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
    export SOURCE_DATE_EPOCH
fi

# Debian's flags for packages, every hardening on (fortified, position-independent, relocations
# read-only and bound now), and linked stripped, as Debian's packages are: CMake would strip only
# what it installs as a target, not the command installed under the name of its Qt.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxFlags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
linkerFlags="$(dpkg-buildflags --get LDFLAGS) -Wl,--strip-all"

# Qt 6's first: the Qt 5 build's package takes its installed tree.
for qt in 6 5; do
    build=$out/qt$qt
    other=()
    [ "$qt" = 5 ] && other=(-DXML_PACKAGE_OTHER_BUILD="$PWD/$out/qt6")
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQT_VERSION_MAJOR=$qt \
        -DCMAKE_CXX_FLAGS="$cxxFlags" -DCMAKE_EXE_LINKER_FLAGS="$linkerFlags" \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
        -DXML_PACKAGE_MAINTAINER="$maintainer" "${other[@]}"
    cmake --build "$build" --parallel "${XML_BUILD_JOBS:-$(nproc)}" --target \
        xmllinebreaks-compare xmllinebreaks-compare-manual
done
rm -f "$out"/qt5/xmllinebreaks-compare_*.deb
(cd "$out/qt5" && fakeroot cpack -G DEB)
mv "$out"/qt5/xmllinebreaks-compare_*.deb "$out"/
# The commit it was made from, for the package's test to tell a package older than the tree.
git rev-parse HEAD >"$out/source-commit" 2>/dev/null || rm -f "$out/source-commit"
ls "$out"/xmllinebreaks-compare_*.deb
