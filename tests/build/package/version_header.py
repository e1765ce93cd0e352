#!/usr/bin/env python3
"""Reads src/version.h as the build does: the product version and the executables' own
version, four numbers each, and the texts the version blocks and manifests carry.

  version_header.py HEADER   prints the product version, e.g. 1.1.0.0
"""
import re
import sys


def read_version_header(path):
    text = open(path, encoding="ascii").read()
    strings = dict(re.findall(r'^#define (OSVANE_\w+) "([^"]*)"$', text, re.M))

    def numbers(prefix):
        parts = []
        for part in ("MAJOR", "MINOR", "PATCH", "BUILD"):
            found = re.search(rf"^#define OSVANE_{prefix}_{part} (\d+)$", text, re.M)
            if not found:
                raise ValueError(f'{path}: no "#define OSVANE_{prefix}_{part} N"')
            parts.append(int(found.group(1)))
        return tuple(parts)

    return {
        "version": ".".join(str(n) for n in numbers("VERSION")),
        "numbers": numbers("FILE_VERSION"),
        "product": strings["OSVANE_PRODUCT_NAME"],
        "descriptions": {"Osvane.exe": strings["OSVANE_FILE_DESCRIPTION"],
                         "osvane-cli.exe": strings["OSVANE_CLI_FILE_DESCRIPTION"]},
    }


if __name__ == "__main__":
    print(read_version_header(sys.argv[1])["version"])
