#!/bin/sh
# win32.crash_full_disk: the crash report's test of a full disk between two
# faults (CrashReport.AFullDiskBetweenTwoFaultsLeavesNoHole), on a small
# tmpfs mounted under the Wine drive for it and always unmounted after it.
#
#   full_disk.sh WINEPREFIX COMMAND...
#
# COMMAND is the Wine test program's command line; it is run with
# TAMRIX_FULL_DISK_FOLDER naming the tmpfs's folder. Without the right to
# mount (not root, or a sandbox without it) the test is skipped (77).
set -u
prefix=$1
shift
mount_point="$prefix/drive_c/tamrix-full-disk"
mkdir -p "$mount_point" || exit 1
if ! mount -t tmpfs -o size=512k tamrix-full-disk "$mount_point" 2>mount-error.txt; then
    echo "skipped: no tmpfs could be mounted at $mount_point: $(cat mount-error.txt)"
    rmdir "$mount_point" 2>/dev/null
    exit 77
fi
unmount() {
    # Wine's server may still hold a file there for a moment.
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        umount "$mount_point" 2>/dev/null && break
        sleep 1
    done
    mountpoint -q "$mount_point" && umount -l "$mount_point"
    rmdir "$mount_point" 2>/dev/null
}
trap unmount EXIT
trap 'exit 130' INT TERM HUP
TAMRIX_FULL_DISK_FOLDER='C:\tamrix-full-disk' "$@" --gtest_filter=CrashReport.AFullDiskBetweenTwoFaultsLeavesNoHole
