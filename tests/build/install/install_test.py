#!/usr/bin/env python3
"""cmake --install as a packager runs it:
  - this tree, into a fresh prefix: osvane-cli, its manual page and the documents, and nothing
    of the simulator; the installed osvane-cli gives the version of src/version.h and the
    default address for problems; man shows the installed page without a warning;
  - a tree of a distributor, configured here with OSVANE_INSTALL_SIMULATOR and addresses of
    its own: the same files and the simulator beside osvane-cli, an installed devsim that the
    installed osvane-cli finds and updates whole, and the distributor's address in osvane-cli's
    internal-failure text and in the manual page, which names the configured prefix's documents.

  install_test.py SOURCE_DIR BUILD_DIR GENERATOR BUILD_TYPE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "package"))
from manual_page import PageError, render  # noqa: E402
from version_header import read_version_header  # noqa: E402

REPORT_ADDRESS = "https://bugs.distributor.example/osvane"
WEB_ADDRESS = "gps.distributor.example"
CONFIGURED_PREFIX = "/opt/osvane"
SIMULATOR = {"bin/devsim", "bin/libNorvekUSB.so"}


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({done.returncode}):\n"
                           f"{done.stdout}{done.stderr}")
    return done.stdout


def installed_files(prefix):
    return {os.path.relpath(os.path.join(folder, name), prefix)
            for folder, _, names in os.walk(prefix) for name in names}


def expected_files(source):
    files = {"bin/osvane-cli", "share/man/man1/osvane-cli.1", "share/doc/osvane/LICENSE",
             "share/doc/osvane/README.md", "share/doc/osvane/CHANGELOG.md"}
    documents = os.path.join(source, "docs")
    if os.path.isdir(documents):
        files |= {f"share/doc/osvane/docs/{name}" for name in os.listdir(documents)
                  if name.endswith(".md")}
    return files


def internal_failure_text(address):
    return f"; report it to {address}, with the version".encode()


def check_install(failures, title, source, prefix, wanted, report_address, doc_prefix):
    files = installed_files(prefix)
    if files != wanted:
        failures.append(f"{title}: installed {sorted(files)}; expected {sorted(wanted)} "
                        f"(missing {sorted(wanted - files)}, more {sorted(files - wanted)})")
    for name in ("LICENSE", "README.md", "CHANGELOG.md"):
        path = os.path.join(prefix, "share/doc/osvane", name)
        if os.path.isfile(path) and open(path, "rb").read() != \
                open(os.path.join(source, name), "rb").read():
            failures.append(f"{title}: share/doc/osvane/{name} is not the source's {name}")
    program = os.path.join(prefix, "bin/osvane-cli")
    if not os.access(program, os.X_OK):
        failures.append(f"{title}: bin/osvane-cli is not an executable")
        return
    version = read_version_header(os.path.join(source, "src/version.h"))["version"]
    shown = subprocess.run([program, "--version"], capture_output=True, text=True)
    if shown.returncode != 0 or version not in shown.stdout:
        failures.append(f"{title}: the installed osvane-cli --version says {shown.stdout!r} "
                        f"({shown.returncode}), not version {version}")
    if internal_failure_text(report_address) not in open(program, "rb").read():
        failures.append(f"{title}: the installed osvane-cli's internal failure does not say "
                        f"to report it to {report_address}")
    page = os.path.join(prefix, "share/man/man1/osvane-cli.1")
    try:
        text = " ".join(render(page).split())
    except PageError as error:
        failures.append(f"{title}: {error}")
        return
    for fact, phrase in (("the version", f"Osvane {version}"),
                         ("where to report a problem", f"Report a problem at {report_address}"),
                         ("the licence", f"{doc_prefix}/share/doc/osvane/LICENSE"),
                         ("the documents", f"{doc_prefix}/share/doc/osvane/README.md")):
        if phrase not in text:
            failures.append(f"{title}: the manual page does not give {fact}: \"{phrase}\"")
    if "@" in re.sub(r"\S+@\S+\.\S+", "", text):
        failures.append(f"{title}: the manual page keeps a placeholder: {text}")


def wait_for(path, process, seconds=10):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path):
        if process.poll() is not None or time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def check_simulator(failures, source, prefix, work):
    """The installed osvane-cli finds the installed stand-in library and, through it, the
    installed simulator, and updates it whole."""
    bin_dir = os.path.join(prefix, "bin")
    update = os.path.join(work, "small.osv")
    run([sys.executable, os.path.join(source, "tools/make_update_file.py"), update,
         "--flash", "2", "--start", "0x00010000", "--payload", "65536", "--seed", "3"])
    data = open(update, "rb").read()
    expected = data[:20] + data[1024:]
    record, ready = os.path.join(work, "received.bin"), os.path.join(work, "ready")
    environment = dict(os.environ, OSVANE_DEVSIM=os.path.join(work, "device.sock"),
                       OSVANE_UPDATE_LOCK=f"install-test-{os.getpid()}")
    simulator = subprocess.Popen([os.path.join(bin_dir, "devsim"), "serve", "--record", record,
                                  "--ready-file", ready], env=environment,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        if not wait_for(ready, simulator):
            failures.append("the installed devsim did not start")
            return
        for command in (["probe"], ["flash", "--quiet", update]):
            done = subprocess.run([os.path.join(bin_dir, "osvane-cli"), *command],
                                  capture_output=True, text=True, env=environment, timeout=60)
            if done.returncode != 0:
                failures.append(f"the installed osvane-cli {command[0]} ended with "
                                f"{done.returncode}: {done.stdout}{done.stderr}")
        subprocess.run([os.path.join(bin_dir, "devsim"), "wait-idle"], env=environment,
                       capture_output=True, timeout=30)
        got = open(record, "rb").read() if os.path.exists(record) else b""
        if got != expected:
            failures.append(f"the installed simulator recorded {len(got)} bytes, not the "
                            f"{len(expected)} of the command block and image")
    finally:
        subprocess.run([os.path.join(bin_dir, "devsim"), "stop"], env=environment,
                       capture_output=True, timeout=30)
        try:
            simulator.wait(timeout=10)
        except subprocess.TimeoutExpired:
            simulator.kill()
            simulator.wait()


def main():
    source, build, generator, build_type = sys.argv[1:5]
    source, build = os.path.realpath(source), os.path.realpath(build)
    failures = []
    wanted = expected_files(source)
    with tempfile.TemporaryDirectory(prefix="osvane-install.") as work:
        prefix = os.path.join(work, "this-tree")
        run(["cmake", "--install", build, "--prefix", prefix])
        cache = open(os.path.join(build, "CMakeCache.txt")).read()
        address = re.search(r"^OSVANE_REPORT_ADDRESS:STRING=(.*)$", cache, re.M).group(1)
        configured = re.search(r"^CMAKE_INSTALL_PREFIX:PATH=(.*)$", cache, re.M).group(1)
        check_install(failures, "this tree", source, prefix, wanted, address, configured)
        if installed_files(prefix) & SIMULATOR:
            failures.append("this tree installs the simulator without OSVANE_INSTALL_SIMULATOR")

        # A distributor's tree: its own addresses, its own prefix, the simulator asked for.
        tree = os.path.join(build, "install-check")
        shutil.rmtree(tree, ignore_errors=True)
        run(["cmake", "-S", source, "-B", tree, "-G", generator,
             f"-DCMAKE_BUILD_TYPE={build_type}", "-DOSVANE_TESTS=OFF", "-DOSVANE_BENCH=OFF",
             "-DOSVANE_INSTALL_SIMULATOR=ON", f"-DOSVANE_REPORT_ADDRESS={REPORT_ADDRESS}",
             f"-DOSVANE_WEB_ADDRESS={WEB_ADDRESS}", f"-DCMAKE_INSTALL_PREFIX={CONFIGURED_PREFIX}"])
        run(["cmake", "--build", tree, "-j", "4", "--target", "osvane-cli", "devsim",
             "NorvekUSB"])
        prefix = os.path.join(work, "distributor")
        run(["cmake", "--install", tree, "--prefix", prefix])
        check_install(failures, "with the distributor's options", source, prefix,
                      wanted | SIMULATOR, REPORT_ADDRESS, CONFIGURED_PREFIX)
        check_simulator(failures, source, prefix, work)
        shutil.rmtree(tree, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"ok: cmake --install lays out {len(wanted)} files, the simulator only when asked, "
          "and the distributor's address reaches osvane-cli and its page")
    return 0


if __name__ == "__main__":
    sys.exit(main())
