#!/usr/bin/env python3
"""A distributor's Windows build: a tree configured here with addresses of its own packs an
archive whose README.txt says to report a problem there, whose Osvane.exe shows the web address
on the window's bottom line (its dialog resource) and whose osvane-cli.exe names the report
address in its internal-failure text; and cmake --install of a Windows tree lays out nothing
and says that the archive is its form.

  distributor_test.py SOURCE_DIR BUILD_DIR GENERATOR BUILD_TYPE TOOLCHAIN_FILE
"""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import check_package  # noqa: E402
import pe_resources  # noqa: E402

REPORT_ADDRESS = "https://bugs.distributor.example/osvane"
WEB_ADDRESS = "gps.distributor.example"
RT_DIALOG = 5
IDD_OSVANE_DIALOG = 102


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout + done.stderr


def main():
    source, build, generator, build_type, toolchain = sys.argv[1:6]
    source, build = os.path.realpath(source), os.path.realpath(build)
    header = check_package.read_version_header(os.path.join(source, "src/version.h"))
    tree = os.path.join(build, "distributor-check")
    shutil.rmtree(tree, ignore_errors=True)
    run(["cmake", "-S", source, "-B", tree, "-G", generator, f"-DCMAKE_BUILD_TYPE={build_type}",
         f"-DCMAKE_TOOLCHAIN_FILE={toolchain}", "-DOSVANE_TESTS=OFF", "-DOSVANE_BENCH=OFF",
         f"-DOSVANE_REPORT_ADDRESS={REPORT_ADDRESS}", f"-DOSVANE_WEB_ADDRESS={WEB_ADDRESS}"])
    run(["cmake", "--build", tree, "-j", "4", "--target", "package"])
    archive = os.path.join(tree, f"Osvane-{header['version']}-win32.zip")

    check = check_package.Checker()
    with tempfile.TemporaryDirectory(prefix="osvane-distributor.") as work:
        folder = check_package.check_archive(
            check, archive, header, os.path.join(source, "lang"), os.path.join(work, "unpacked"),
            os.path.join(source, "LICENSE"), REPORT_ADDRESS)
        check_package.check_executables(check, folder, header)
        dialog = pe_resources.PeFile(os.path.join(folder, "Osvane.exe")).resource(
            RT_DIALOG, IDD_OSVANE_DIALOG) or b""
        check.expect(WEB_ADDRESS.encode("utf-16-le") in dialog,
                     f"the window's bottom line does not show {WEB_ADDRESS}")
        default_web = header_default(source, "OSVANE_WEB_ADDRESS")
        check.expect(default_web.encode("utf-16-le") not in dialog,
                     f"the window still shows the default {default_web}")
        cli = open(os.path.join(folder, "osvane-cli.exe"), "rb").read()
        check.expect(f"; report it to {REPORT_ADDRESS}, with the version".encode() in cli,
                     f"osvane-cli.exe's internal failure does not say to report it to "
                     f"{REPORT_ADDRESS}")

        prefix = os.path.join(work, "prefix")
        said = run(["cmake", "--install", tree, "--prefix", prefix])
        laid_out = [os.path.join(d, n) for d, _, names in os.walk(prefix) for n in names]
        check.expect(not laid_out, f"cmake --install of a Windows tree laid out {laid_out}")
        check.expect("Nothing to install" in said and ".zip" in said,
                     f"cmake --install of a Windows tree does not name the archive: {said}")
    shutil.rmtree(tree, ignore_errors=True)
    for failure in check.failures:
        print("FAIL:", failure)
    if check.failures:
        return 1
    print(f"ok: {REPORT_ADDRESS} and {WEB_ADDRESS} reach the README, osvane-cli.exe and the "
          "window; a Windows tree installs nothing")
    return 0


def header_default(source, name):
    for line in open(os.path.join(source, "src/version.h"), encoding="ascii"):
        if line.startswith(f"#define {name} \""):
            return line.split('"')[1]
    sys.exit(f"src/version.h defines no {name}")


if __name__ == "__main__":
    sys.exit(main())
