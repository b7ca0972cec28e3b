#!/usr/bin/env bash
# The server package's maintainer scripts, taken from the .deb, against what dpkg asks of
# them: the unit is enabled on the first installation and not started (it has no settings
# yet), an upgrade restarts a running server, a removal stops it, a purge drops its links;
# an operator's disable survives an upgrade; where systemd is not running (a chroot, an
# image build) nothing is started or stopped. systemd's helpers are stand-ins that record
# how they were called; whether systemd runs (/run/systemd/system) is set per case in a
# mount namespace of the test's own, so nothing on the machine changes. Needs root, unshare
# and a mount namespace of its own (a chroot has none); without them the test is skipped
# (exit 77).
#
#   tests/scripts/package/run_maintainer.sh SERVER_DEB
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 SERVER_DEB" >&2
  exit 2
fi
deb="$1"
if [ "$(id -u)" -ne 0 ] || ! command -v unshare > /dev/null; then
  echo "skipped: a private /run needs root and unshare"
  exit 77
fi
# A chroot's / is no mount point, and its mounts cannot be kept from the machine's.
if ! unshare --mount --propagation private true 2> /dev/null; then
  echo "skipped: no private mount namespace here (in a chroot?)"
  exit 77
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/dg-maintainer-XXXXXX")"
trap 'rm -rf "$work"' EXIT
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
  [ -x "$work/control/$script" ] || { echo "the package has no executable $script" >&2; exit 1; }
done

# The stand-ins: each call is one line of $CALLS; `was-enabled` answers $WAS_ENABLED.
mkdir "$work/bin"
for tool in deb-systemd-helper deb-systemd-invoke systemctl; do
  cat > "$work/bin/$tool" <<'STUB'
#!/bin/sh
echo "$(basename "$0") $*" >> "$CALLS"
case "$*" in *was-enabled*) [ "$WAS_ENABLED" = yes ] ;; esac
STUB
  chmod 755 "$work/bin/$tool"
done

u=diamondgrove-accountd.service
# script | its arguments | systemd running | was enabled | the calls, ";"-separated
cases=(
  "postinst|configure|yes|yes|deb-systemd-helper --quiet was-enabled $u;deb-systemd-helper enable $u;systemctl --system daemon-reload"
  "postinst|configure 1.0.0|yes|yes|deb-systemd-helper --quiet was-enabled $u;deb-systemd-helper enable $u;systemctl --system daemon-reload;deb-systemd-invoke try-restart $u"
  "postinst|configure 1.0.0|yes|no|deb-systemd-helper --quiet was-enabled $u;deb-systemd-helper update-state $u;systemctl --system daemon-reload;deb-systemd-invoke try-restart $u"
  "postinst|configure 1.0.0|no|yes|deb-systemd-helper --quiet was-enabled $u;deb-systemd-helper enable $u"
  "prerm|remove|yes|yes|deb-systemd-invoke stop $u"
  "prerm|remove|no|yes|"
  "prerm|upgrade 1.0.1|yes|yes|"
  "postrm|remove|yes|yes|systemctl --system daemon-reload"
  "postrm|purge|yes|yes|deb-systemd-helper purge $u"
  "postrm|upgrade 1.0.1|yes|yes|"
)
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r script args running enabled want <<< "$c"
  calls="$work/calls"
  : > "$calls"
  status=0
  unshare --mount --propagation private sh -c '
    mount -t tmpfs tmpfs /run
    [ "$1" = yes ] && mkdir -p /run/systemd/system
    shift
    exec "$@"
  ' maintainer "$running" env PATH="$work/bin:/usr/sbin:/usr/bin:/sbin:/bin" CALLS="$calls" WAS_ENABLED="$enabled" \
    "$work/control/$script" $args || status=$?
  got="$(paste -sd ';' "$calls")"
  if [ $status -ne 0 ] || [ "$got" != "$want" ]; then
    echo "$script $args (systemd running: $running, enabled: $enabled): exit $status" >&2
    echo "  wanted: $want" >&2
    echo "  got:    $got" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "maintainer scripts: ${#cases[@]} cases as wanted"
exit $failed
