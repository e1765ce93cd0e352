#!/usr/bin/env python3
"""The release archive is the same, byte for byte, wherever and whenever it is built from the
same sources. The archive of this build tree is judged as it is (every time in it is the
commit's, no folder of this machine is in it), then the sources are copied to another folder
and built there again, later, into a build folder of another name: that archive must equal
this one. Packed again with another SOURCE_DATE_EPOCH, and with none and no git, it must
carry that time, or the fixed one.

  reproducible_test.py SOURCE_DIR BUILD_DIR ARCHIVE BUILD_TYPE GENERATOR [TOOLCHAIN_FILE]
"""
import os
import shutil
import struct
import subprocess
import sys
import time
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import check_package  # noqa: E402

NO_GIT_EPOCH = 315532800  # 1980-01-01, what an archive packed without git carries
OTHER_EPOCH = 1262304001  # 2010-01-01, an odd second: the zip keeps it as the even one below


def pe_header_fields(data):
    """(time stamp, checksum) of a PE image."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<I", data, pe + 8)[0], struct.unpack_from("<I", data, pe + 88)[0]


def entries(archive):
    with zipfile.ZipFile(archive) as packed:
        return [(info, packed.read(info)) for info in packed.infolist()]


def check_times_and_form(failures, title, archive, epoch):
    """Every entry's time is EPOCH, every mode the same, no packer's extra field; both
    executables' headers carry EPOCH."""
    listed = entries(archive)
    names = [info.filename for info, _ in listed]
    if names != sorted(names):
        failures.append(f"{title}: the entries are not in sorted order: {names}")
    stamp = time.gmtime(epoch - epoch % 2)[:6]  # a zip keeps even seconds only
    for info, data in listed:
        if info.date_time != stamp:
            failures.append(f"{title}: {info.filename} has the time {info.date_time}, not {stamp}")
        if info.external_attr >> 16 != 0o100644 or info.extra:
            failures.append(f"{title}: {info.filename} has mode {oct(info.external_attr >> 16)} "
                            f"and {len(info.extra)} bytes of extra fields")
        if info.filename in check_package.PROGRAMS:
            stamped = pe_header_fields(data)[0]
            if stamped != epoch:
                failures.append(f"{title}: {info.filename}'s time stamp is {stamped}, not {epoch}")


def check_no_build_paths(failures, title, archive, folders):
    for info, data in entries(archive):
        for folder in folders:
            for form in (folder.encode(), folder.encode("utf-16-le")):
                if form in data:
                    failures.append(f"{title}: {info.filename} holds the folder {folder}")


def compare(failures, title, first, second):
    if open(first, "rb").read() == open(second, "rb").read():
        return
    one = {info.filename: data for info, data in entries(first)}
    two = {info.filename: data for info, data in entries(second)}
    differing = sorted(name for name in one.keys() | two.keys() if one.get(name) != two.get(name))
    detail = []
    for name in differing:
        if name in check_package.PROGRAMS and name in one and name in two:
            detail.append(f"{name} (time stamp, checksum: {pe_header_fields(one[name])} "
                          f"against {pe_header_fields(two[name])})")
        else:
            detail.append(name)
    failures.append(f"{title}: the archives differ"
                    + (f" in {', '.join(detail)}" if detail else " in their zip records alone"))


def source_files(source):
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], check=True, capture_output=True).stdout
    return [name for name in listed.decode().split("\0") if name]


def copy_sources(source, target):
    """The working tree's files (changes not yet committed too), without the history."""
    for name in source_files(source):
        origin = os.path.join(source, name)
        if not os.path.isfile(origin):
            continue  # deleted in the working tree
        destination = os.path.join(target, name)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        shutil.copy2(origin, destination)


def run(command, env, log):
    with open(log, "ab") as stream:
        stream.write(("$ " + " ".join(command) + "\n").encode())
        stream.flush()
        done = subprocess.run(command, env=env, stdout=stream, stderr=subprocess.STDOUT,
                              stdin=subprocess.DEVNULL, timeout=540)
    if done.returncode != 0:
        sys.stdout.write(open(log, encoding="utf-8", errors="replace").read()[-4000:])
        raise SystemExit(f"FAIL: {' '.join(command[:3])}... ended with {done.returncode}")


def environment(epoch):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("OSVANE_SIGN_") and k != "SOURCE_DATE_EPOCH"}
    if epoch is not None:
        env["SOURCE_DATE_EPOCH"] = str(epoch)
    return env


def main():
    source, build = (os.path.realpath(path) for path in sys.argv[1:3])
    archive, build_type, generator = sys.argv[3:6]
    toolchain = sys.argv[6] if len(sys.argv) > 6 else ""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        epoch = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"], check=True,
                               capture_output=True, text=True).stdout.strip()
    epoch = int(epoch)
    failures = []

    check_times_and_form(failures, "this build", archive, epoch)
    check_no_build_paths(failures, "this build", archive, [source, build])
    packed_at = os.stat(archive).st_mtime

    # Another folder, at another depth, with a build folder of another name.
    work = os.path.join(build, "reproducible-check")
    shutil.rmtree(work, ignore_errors=True)
    copy = os.path.join(work, "somewhere", "else", "osvane-source")
    other_build = os.path.join(work, "another-build-folder")
    copy_sources(source, copy)
    log = os.path.join(work, "build.log")
    configure = ["cmake", "-S", copy, "-B", other_build, "-G", generator,
                 f"-DCMAKE_BUILD_TYPE={build_type}", "-DOSVANE_TESTS=OFF", "-DOSVANE_BENCH=OFF"]
    if toolchain:
        # The copy's own toolchain file, where the sources hold it.
        relative = os.path.relpath(os.path.realpath(toolchain), source)
        configure.append("-DCMAKE_TOOLCHAIN_FILE="
                         + (toolchain if relative.startswith("..") else os.path.join(copy, relative)))
    # The copy has no history: it is given the commit's time as a packager would.
    run(configure, environment(epoch), log)
    run(["cmake", "--build", other_build, "-j", "4", "--target", "package"], environment(epoch), log)
    second = os.path.join(other_build, os.path.basename(archive))
    later = os.stat(second).st_mtime - packed_at
    compare(failures, f"built again in another folder {later:.0f} s later", archive, second)
    check_no_build_paths(failures, "the other folder's build", second, [copy, other_build])

    # The time comes from SOURCE_DATE_EPOCH, and without it and without git it is fixed.
    for title, chosen, expected in (("SOURCE_DATE_EPOCH=%d" % OTHER_EPOCH, OTHER_EPOCH,
                                     OTHER_EPOCH),
                                    ("no SOURCE_DATE_EPOCH and no git", None, NO_GIT_EPOCH)):
        run(["cmake", "--build", other_build, "--target", "package"], environment(chosen), log)
        check_times_and_form(failures, title, second, expected)
        if open(second, "rb").read() == open(archive, "rb").read():
            failures.append(f"{title}: the archive is the same as with the commit's time")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        print(f"files kept in {work}")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print(f"ok: {os.path.basename(archive)} built again in another folder {later:.0f} s later is "
          f"the same, byte for byte (times {epoch}, from the commit); another SOURCE_DATE_EPOCH "
          "and none without git are honoured")
    return 0


if __name__ == "__main__":
    sys.exit(main())
