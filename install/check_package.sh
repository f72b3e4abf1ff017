#!/usr/bin/env bash
# The Debian package agrees with the build: debian/changelog names the version that
# ramulix-cli --version prints (the project's, from CMakeLists.txt), and Build-Depends names
# exactly the packages that scripts/install-deps.sh installs for the build.
# Usage: check_package.sh SOURCE_DIR RAMULIX_CLI
set -euo pipefail
src=$1 cli=$2
failed=0

# The first entry of the changelog is the package's version; a native package has no revision.
changelog_version=$(sed -n '1s/^ramulix (\([^)]*\)).*/\1/p' "$src/debian/changelog")
cli_version=$("$cli" --version)
if [ "ramulix-cli $changelog_version" != "$cli_version" ]; then
  echo "FAIL: debian/changelog says ${changelog_version:-nothing}, $cli_version" >&2
  failed=1
fi

# Build-Depends without versions, build profiles and debhelper.
control_deps=$(sed -n '/^Build-Depends:/,/^[^ ]/p' "$src/debian/control" | sed '$d' |
  sed 's/^Build-Depends://' | tr ',' '\n' | sed 's/[(<].*//; s/^ *//; s/ *$//' |
  grep -v '^debhelper-compat$' | grep . | sort)
script_deps=$("$src/scripts/install-deps.sh" --list build | sort)
if [ "$control_deps" != "$script_deps" ]; then
  echo "FAIL: Build-Depends and the build packages of install-deps.sh differ:" >&2
  diff <(echo "$script_deps") <(echo "$control_deps") >&2 || true
  failed=1
fi
exit $failed
