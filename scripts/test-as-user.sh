#!/usr/bin/env bash
# Runs the test command once more as an ordinary user would, started by root
# (CI does, after ./test.sh as root): a user made for the run, a copy of this
# tree in a folder of its own below /tmp, HOME and TMPDIR there (TMPDIR's
# name holds a "."), and the PATH Debian gives an ordinary user (no
# /usr/sbin). The user has no sudo and needs none: every package is
# installed already (./test.sh as root installs them). The user and the
# folder are removed when it ends, however it ends; the exit status is the
# test run's. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: makes a user of its own, so it runs as root; an ordinary user runs ./test.sh" >&2
  exit 2
fi
for program in useradd userdel runuser tar; do
  command -v "$program" >/dev/null || { echo "$0: $program is missing" >&2; exit 2; }
done

user="velquin-test-$$"
dir=$(mktemp -d /tmp/velquin-user.XXXXXX)
made_user=""
cleanup() {
  if [ -n "$made_user" ]; then
    userdel -f "$user" >/dev/null 2>&1 || echo "$0: the user $user could not be removed" >&2
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

useradd --no-create-home --home-dir "$dir/home" --shell /bin/sh --user-group "$user"
made_user=1
chmod 0755 "$dir"
mkdir -m 0755 "$dir/src"
mkdir -m 0700 "$dir/home" "$dir/tmp.d"
# What this tree holds now, committed or not, without its build folders.
if git -c safe.directory="$PWD" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -c safe.directory="$PWD" ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - |
    tar -C "$dir/src" -xf -
else
  tar --exclude=./out --exclude=./.git -cf - . | tar -C "$dir/src" -xf -
fi
chown -R "$user:" "$dir/src" "$dir/home" "$dir/tmp.d"

echo "Running the tests as the ordinary user $user in $dir/src"
runuser -u "$user" -- env -i \
  PATH=/usr/local/bin:/usr/bin:/bin HOME="$dir/home" TMPDIR="$dir/tmp.d" USER="$user" LOGNAME="$user" \
  LANG="${LANG:-C.UTF-8}" CCACHE_DISABLE=1 \
  "$dir/src/test.sh" "$@"
