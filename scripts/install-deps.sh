#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing,
# so that a ready machine installs nothing.
#   scripts/install-deps.sh          what `make run` and `make test` need
#   scripts/install-deps.sh deb      that and what `make deb` needs
#   scripts/install-deps.sh --list build   prints one group (the package's Build-Depends name
#                                          exactly the build group; install/check_package.sh checks)
set -euo pipefail
# The build of the programs and of their tests (the Qt tests also need Qt's Russian texts,
# which the installed program recommends).
build=(cmake ninja-build g++ qt6-base-dev qt6-translations-l10n libgtest-dev libgmock-dev
  libbenchmark-dev)
# The checked build (clang with sanitizers and libFuzzer) and the compiler cache.
checked=(clang libclang-rt-14-dev ccache)
# The install check: a validator for each kind of installed desktop file, man, bash completion.
install_check=(desktop-file-utils appstream libxml2-utils shared-mime-info man-db bash-completion)
# The package build and its check.
deb=(debhelper lintian)

if [ "${1:-}" = --list ]; then
  group="$2[@]"
  printf '%s\n' "${!group}"
  exit 0
fi
pkgs=("${build[@]}" "${checked[@]}" "${install_check[@]}")
[ "${1:-}" = deb ] && pkgs+=("${deb[@]}")
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
