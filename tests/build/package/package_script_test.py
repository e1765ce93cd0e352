#!/usr/bin/env python3
"""The packing script on catalogs that the source tree may hold one day: translations beside
the English one (each must be packed and named in the README), an English text with a
semicolon (which CMake's lists would split), and a lang/en.ini of its own (packed once, as it
is). The README names the address for problems that the packer is given, another one here.
The programs are stand-ins here; check_package.py judges each archive.

  package_script_test.py MAKE_PACKAGE_SCRIPT README_TEMPLATE VERSION_HEADER SOURCE_LANG_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import check_package  # noqa: E402

BOM = b"\xef\xbb\xbf"
# Not the default, so that only the one given can put it in the README.
REPORT_ADDRESS = "mailto:firmware-bugs@distributor.example"


def licence_of(script):
    return os.path.join(os.path.dirname(os.path.abspath(script)), "..", "LICENSE")


def pack(script, readme, header, lang_dir, work):
    version = check_package.read_version_header(header)["version"]
    programs = []
    for name in check_package.PROGRAMS:
        path = os.path.join(work, name)
        with open(path, "wb") as stream:
            stream.write(b"MZ stand-in for " + name.encode())
        programs.append(path)
    archive = os.path.join(work, f"Osvane-{version}-win32.zip")
    subprocess.run(["cmake", f"-DARCHIVE={archive}", f"-DSTAGE={work}/stage",
                    f"-DVERSION={version}", f"-DWINDOW_PROGRAM={programs[0]}",
                    f"-DCLI_PROGRAM={programs[1]}", f"-DLANG_DIR={lang_dir}",
                    f"-DREADME={readme}", f"-DLICENSE={licence_of(script)}",
                    f"-DREPORT_ADDRESS={REPORT_ADDRESS}", f"-DSTRIP={shutil.which('true')}",
                    f"-DPYTHON={sys.executable}", "-P", script],
                   check=True)
    return archive


def judge(title, archive, header, lang_dir, work, licence):
    check = check_package.Checker()
    check_package.check_archive(check, archive, check_package.read_version_header(header),
                                lang_dir, os.path.join(work, "unpacked"), licence, REPORT_ADDRESS)
    for failure in check.failures:
        print(f"FAIL [{title}]: {failure}")
    return not check.failures


def main():
    script, readme, header, source_lang = sys.argv[1:5]
    english = open(os.path.join(source_lang, "lang.ini"), "rb").read()
    cases = {
        "translations and a semicolon": {
            "lang.ini": english.replace(b"\n1030=", b"\n1030=Done; all of it. ", 1),
            "de.ini": BOM + b"; Deutsch, UTF-8\r\n[message]\r\n1030=Fertig.\r\n",
            "zh-Hans.ini": BOM + "; 简体中文, UTF-8\n[message]\n1030=完成。\n".encode(),
        },
        "an English catalog of its own": {
            "lang.ini": english,
            "en.ini": b"; English, another wording\n[message]\n1030=All done.\n",
        },
    }
    passed = True
    for title, files in cases.items():
        with tempfile.TemporaryDirectory(prefix="osvane-pack.") as work:
            lang_dir = os.path.join(work, "lang")
            os.makedirs(lang_dir)
            for name, data in files.items():
                with open(os.path.join(lang_dir, name), "wb") as stream:
                    stream.write(data)
            archive = pack(script, readme, header, lang_dir, work)
            ok = judge(title, archive, header, lang_dir, work, licence_of(script))
            print(("ok  " if ok else "FAIL") + f" {title}")
            passed = passed and ok
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
