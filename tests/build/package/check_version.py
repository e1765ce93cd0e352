#!/usr/bin/env python3
"""The version is written once, in src/version.h, and both programs carry it.

  check_version.py built BIN_DIR VERSION_HEADER
      the built Osvane.exe and osvane-cli.exe: version blocks, manifests and the About box's
      text against the header
  check_version.py other-header SOURCE_DIR BUILD_DIR RC_COMPILER C_COMPILER
      with other numbers in a copy of the header, the same resource scripts, manifest
      templates and CMake reading as the build's give both programs' resources and the
      release archive's name and --version the new version: each program's resources are
      linked into a stand-in executable and read back from its file
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_package  # noqa: E402
import pe_resources  # noqa: E402

RT_DIALOG = 5
IDD_ABOUTBOX = 100

# Numbers that appear nowhere in the real header, each part different.
PRODUCT = (7, 6, 5, 4)
FILE = (3, 2, 11, 9)


def other_header(source, target):
    text = open(source, encoding="ascii").read()
    for prefix, numbers in (("VERSION", PRODUCT), ("FILE_VERSION", FILE)):
        for part, number in zip(("MAJOR", "MINOR", "PATCH", "BUILD"), numbers):
            text, count = re.subn(rf"^(#define OSVANE_{prefix}_{part}) \d+$", rf"\g<1> {number}",
                                  text, flags=re.M)
            if count != 1:
                sys.exit(f"{source}: OSVANE_{prefix}_{part} is defined {count} times, not once")
    with open(target, "w", encoding="ascii") as out:
        out.write(text)


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed:\n{done.stdout}{done.stderr}")
    return done.stdout + done.stderr


def check_programs(check, directory, header):
    check_package.check_executables(check, directory, header)
    about = pe_resources.PeFile(os.path.join(directory, "Osvane.exe")).resource(
        RT_DIALOG, IDD_ABOUTBOX) or b""
    text = f"Osvane update {header['version']}"
    check.expect(text.encode("utf-16-le") in about, f"the About box does not say \"{text}\"")


def report(check, success):
    for failure in check.failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if check.failures:
        return 1
    print(f"ok: {success}")
    return 0


def built(directory, header_file):
    check = check_package.Checker()
    header = check_package.read_version_header(header_file)
    check_programs(check, directory, header)
    return report(check, f"both programs carry version {header['version']} "
                         f"and file version {header['numbers']}")


def other(source, build, rc, cc):
    programs = {"Osvane.exe": ("src/app", "osvane.rc", "osvane.manifest"),
                "osvane-cli.exe": ("src/cli", "osvane-cli.rc", "osvane-cli.manifest")}
    with tempfile.TemporaryDirectory(prefix="osvane-version-") as work:
        other_header(os.path.join(source, "src/version.h"), os.path.join(work, "version.h"))
        manifests = []
        for folder, _, manifest in programs.values():
            manifests += [os.path.join(source, folder, manifest + ".in"),
                          os.path.join(work, manifest)]
        shown = run(["cmake", f"-DHEADER={work}/version.h", f"-DMANIFESTS={';'.join(manifests)}",
                     "-P", os.path.join(source, "cmake/Version.cmake")]).strip()
        # The icon is drawn by the build; the copy keeps the build's own manifest out of reach.
        icon = os.path.join(build, "src/app/generated/osvane.ico")
        with open(icon, "rb") as drawn, open(os.path.join(work, "osvane.ico"), "wb") as copy:
            copy.write(drawn.read())
        main_file = os.path.join(work, "main.c")
        with open(main_file, "w") as out:
            # What --version prints, formed as the command line forms it.
            out.write('#include <stdio.h>\n#include "version.h"\n'
                      'int main(void) { return puts(OSVANE_CLI_NAME " " OSVANE_VERSION_STRING); }\n')
        for program, (folder, script, _) in programs.items():
            resources = os.path.join(work, program + ".res.o")
            run([rc, "-O", "coff", f"-I{work}", f"-I{source}/src", f"-I{source}/{folder}",
                 os.path.join(source, folder, script), resources])
            run([cc, f"-I{work}", main_file, resources, "-o", os.path.join(work, program)])

        header = check_package.read_version_header(os.path.join(work, "version.h"))
        check = check_package.Checker()
        product = ".".join(map(str, PRODUCT))
        check.expect(header["version"] == product and header["numbers"] == FILE,
                     f"the other header reads as {header['version']} and {header['numbers']}")
        check.expect(shown == product, f"CMake reads the product version as {shown!r}")
        check_programs(check, work, header)
        with open(os.path.join(work, "osvane-cli.exe"), "rb") as program:
            check.expect(f"osvane-cli {product}".encode("ascii") in program.read(),
                         f"--version would not say \"osvane-cli {product}\"")
        return report(check, f"product {product} and file version {FILE} reach both programs")


if __name__ == "__main__":
    modes = {"built": (built, 2), "other-header": (other, 4)}
    mode = modes.get(sys.argv[1] if len(sys.argv) > 1 else "")
    if mode is None or len(sys.argv) != 2 + mode[1]:
        sys.exit(__doc__)
    sys.exit(mode[0](*sys.argv[2:]))
