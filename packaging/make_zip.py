#!/usr/bin/env python3
"""Writes the release archive so that the same files give the same bytes, whoever packs them,
wherever and whenever: entries in sorted order, all with one time and one mode, and nothing
of the packer's (no owner, no extra fields).

  make_zip.py ARCHIVE STAGE EPOCH NAME...
"""
import os
import sys
import time
import zipfile

# The earliest time a zip entry can hold.
ZIP_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC


def main():
    archive, stage, epoch = sys.argv[1:4]
    names = sorted(sys.argv[4:])
    # A zip entry has no time zone: the time is written as UTC, so that the packer's own zone
    # does not matter (to the even second below it: a zip keeps no finer time).
    stamp = time.gmtime(max(int(epoch), ZIP_EPOCH))[:6]
    partial = archive + ".partial"
    try:
        with zipfile.ZipFile(partial, "w") as packed:
            for name in names:
                entry = zipfile.ZipInfo(name, date_time=stamp)
                entry.create_system = 3  # Unix, so that the mode below is what unzip sets
                entry.external_attr = 0o100644 << 16
                entry.compress_type = zipfile.ZIP_DEFLATED
                with open(os.path.join(stage, name), "rb") as stream:
                    packed.writestr(entry, stream.read(), compresslevel=9)
        os.replace(partial, archive)
    except OSError as error:
        print(f"make_zip.py: cannot write {archive}: {error}", file=sys.stderr)
        if os.path.exists(partial):
            os.remove(partial)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
