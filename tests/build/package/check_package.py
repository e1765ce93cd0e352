#!/usr/bin/env python3
"""Checks a release archive as a user gets it: its name, its one top-level folder, its list of
files, their contents against the sources, SHA256SUMS and the README's command that checks it,
the users' README with the address for problems, the licence and, with --executables, the
version block and manifest of both programs (and the Windows versions the README names
against the manifests'), all against the one version header.

  check_package.py ARCHIVE VERSION_HEADER LANG_DIR LICENSE REPORT_ADDRESS [--executables]
                   [--unpack-to DIR]
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_resources  # noqa: E402
from version_header import read_version_header  # noqa: E402

PROGRAMS = ("Osvane.exe", "osvane-cli.exe")

# The manifests' supportedOS ids, by the Windows versions the README names for them.
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": ["7"],
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": ["8"],
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": ["8.1"],
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": ["10", "11"],
}


def top_folder(version):
    """The one folder that everything in the archive lies in."""
    return f"Osvane-{version}"


def catalog_messages(path):
    """The [message] entries of a catalog: [(key, text)] in file order."""
    entries, section = [], ""
    for line in open(path, encoding="latin-1").read().splitlines():
        header = re.match(r"\s*\[([^]]*)\]", line)
        if header:
            section = header.group(1)
            continue
        entry = re.match(r"\s*(\d+)\s*=\s*(.*)$", line)
        if section == "message" and entry:
            entries.append((entry.group(1), entry.group(2).strip()))
    return entries


def expected_files(lang_dir):
    translations = sorted(name for name in os.listdir(lang_dir)
                          if name.endswith(".ini") and name != "lang.ini")
    packed = sorted(set(translations) | {"en.ini"})
    return ({*PROGRAMS, "lang.ini", "README.txt", "LICENSE.txt", "SHA256SUMS"} |
            {"lang/" + name for name in packed}), translations


class Checker:
    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def check_archive(check, archive, header, lang_dir, unpack_to, licence, report_address):
    version = header["version"]
    name = os.path.basename(archive)
    check.expect(name == f"Osvane-{version}-win32.zip",
                 f"the archive is named {name}, not after version {version}")

    with zipfile.ZipFile(archive) as packed:
        entries = [info.filename for info in packed.infolist()]
        packed.extractall(unpack_to)
    folder = top_folder(version)
    tops = sorted({entry.split("/", 1)[0] for entry in entries})
    check.expect(tops == [folder],
                 f"the archive's top level holds {tops}, not the one folder {folder}")
    names = [entry[len(folder) + 1:] for entry in entries
             if entry.startswith(folder + "/") and not entry.endswith("/")]
    wanted, translations = expected_files(lang_dir)
    check.expect(len(names) == len(set(names)), f"a file is in the archive twice: {names}")
    check.expect(set(names) == wanted,
                 f"the archive's {folder} holds {sorted(names)}; expected {sorted(wanted)}")
    for stray in ("devsim.exe", "NorvekUSB.dll"):
        check.expect(not any(n.lower().endswith(stray.lower()) for n in names),
                     f"{stray} must not be in the archive")

    unpacked_folder = os.path.join(unpack_to, folder)

    def unpacked(relative):
        path = os.path.join(unpacked_folder, relative)
        return open(path, "rb").read() if os.path.isfile(path) else None

    english = open(os.path.join(lang_dir, "lang.ini"), "rb").read()
    check.expect(unpacked("lang.ini") == english, "lang.ini is not the English catalog")
    if "en.ini" not in translations:
        check.expect(unpacked("lang/en.ini") == english, "lang/en.ini is not the English catalog")
    for translation in translations:
        source = open(os.path.join(lang_dir, translation), "rb").read()
        check.expect(unpacked("lang/" + translation) == source,
                     f"lang/{translation} differs from the source catalog")

    source_licence = open(licence, "rb").read().replace(b"\r\n", b"\n")
    check.expect(unpacked("LICENSE.txt") == source_licence.replace(b"\n", b"\r\n"),
                 f"LICENSE.txt is not {licence} with CRLF line ends")
    check_sums(check, unpacked, set(names) - {"SHA256SUMS"})
    readme = unpacked("README.txt")
    if check.expect(readme is not None, "no README.txt"):
        check_readme(check, readme, version, lang_dir, wanted, report_address)
        check_sums_command(check, readme.decode("ascii", "replace"), unpacked_folder)
    return unpacked_folder


def check_sums(check, unpacked, listed_files):
    sums = unpacked("SHA256SUMS")
    if not check.expect(sums is not None, "no SHA256SUMS"):
        return
    seen = set()
    for line in sums.decode("ascii").splitlines():
        match = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
        if not check.expect(match, f"SHA256SUMS: not a checksum line: {line!r}"):
            continue
        digest, name = match.groups()
        seen.add(name)
        data = unpacked(name)
        check.expect(data is not None and hashlib.sha256(data).hexdigest() == digest,
                     f"SHA256SUMS: {name} does not match its checksum")
    check.expect(seen == listed_files,
                 f"SHA256SUMS lists {sorted(seen)}; the archive has {sorted(listed_files)}")


def check_readme(check, readme, version, lang_dir, files, report_address):
    check.expect(b"\n" not in readme.replace(b"\r\n", b""), "README.txt has a line end other than CRLF")
    check.expect(readme.endswith(b"\r\n"), "README.txt does not end with a line end")
    try:
        text = readme.decode("ascii").replace("\r\n", "\n")
    except UnicodeDecodeError:
        check.expect(False, "README.txt is not plain ASCII")
        return
    long_lines = [line for line in text.split("\n") if len(line) > 78]
    check.expect(not long_lines, f"README.txt has lines longer than 78 characters: {long_lines}")
    check.expect(f"Osvane {version}" in text, f"README.txt does not name version {version}")
    check.expect("NorvekUSB.dll" in text, "README.txt does not say where NorvekUSB.dll goes")
    for name in files - {"README.txt"}:
        shown = name.replace("/", "\\")
        check.expect(shown in text, f"README.txt does not mention {shown}")
    flat = " ".join(text.split())
    for key, message in catalog_messages(os.path.join(lang_dir, "lang.ini")):
        meaning = " ".join(f"[{key}] {message}".split())
        check.expect(meaning in flat, f"README.txt lacks message {key} as lang.ini has it: {meaning}")
    # The exit codes in one table: the codes right-aligned, every text in one column.
    code_rows = re.findall(r"^( *)(\d+)  (\S)", text, re.M)
    codes = [int(code) for _, code, _ in code_rows]
    check.expect(codes == list(range(12)), f"README.txt explains exit codes {codes}, not 0 to 11")
    check.expect(len({len(indent) + len(code) for indent, code, _ in code_rows}) == 1,
                 "README.txt: the exit codes do not end in one column")
    check_languages_table(check, text)
    for fact, pattern in (
            ("the Windows versions", r"^  Windows +\d"),
            ("that the program is 32-bit", r"^  Program +32-bit"),
            ("that nothing is installed", r"^  Installation +none"),
            ("that no administrator rights are needed", r"no administrator rights"),
            ("the receiver's driver", r"^  the USB driver +\S"),
            ("the device library", r"^  NorvekUSB\.dll +\S"),
            ("where to report a problem",
             rf"^Reporting a problem\n-+\n[^-]*^  {re.escape(report_address)}$"),
            ("the licence", r"^Licence\n-+\n\nOsvane is free software under the MIT licence, "
                            r"whose text is in LICENSE\.txt"),
    ):
        check.expect(re.search(pattern, text, re.M), f"README.txt does not give {fact}")


# The README's PowerShell command that checks SHA256SUMS, taken apart: each step it must take.
SUMS_COMMAND_STEPS = {
    "reads SHA256SUMS line by line, counting the files that fail":
        r"^Get-Content SHA256SUMS \| ForEach-Object -Begin \{ \$bad = 0 \} -Process \{$",
    "splits each line into the hash and the name, after the blanks and the * of sha256sum's "
    "binary form": r"\$hash, \$name = \$_ -split '([^']*)', 2$",
    "turns the name's / into Windows' \\": r"\$file = \$name -replace '/', '\\'$",
    "names a missing file":
        r'^if \(!\(Test-Path -LiteralPath \$file\)\) \{ "missing: \$file"; \$bad\+\+; return \}$',
    "hashes the file with SHA-256 in lower case":
        r"^\$got = \(Get-FileHash -LiteralPath \$file -Algorithm SHA256\)\.Hash\.ToLower\(\)$",
    "compares with the listed hash in lower case and names a file that differs":
        r'^if \(\$got -ne \$hash\.ToLower\(\)\) \{ "differs: \$file"; \$bad\+\+ \}$',
    "says when all match": r'-End \{ if \(\$bad -eq 0\) \{ "all match" \} \}$',
}


def sums_command(text):
    """The indented lines of the README's PowerShell command, without their indent."""
    lines = text.replace("\r\n", "\n").split("\n")
    start = next((i for i, line in enumerate(lines) if line.startswith("  Get-Content ")), None)
    if start is None:
        return []
    command = []
    for line in lines[start:]:
        if not line.startswith("  "):
            break
        command.append(line.strip())
    return command


def run_sums_command(split_pattern, folder):
    """What the README's command prints in FOLDER, step by step as it is written (PowerShell
    is not at hand here): a line's "-split PATTERN, 2", the name's "/" turned into "\\", the
    file looked for and hashed, the hashes compared in lower case."""
    printed = []
    for line in open(os.path.join(folder, "SHA256SUMS"), encoding="ascii").read().splitlines():
        parts = re.split(split_pattern, line, maxsplit=1)
        digest, name = parts[0], parts[1] if len(parts) > 1 else ""
        file = name.replace("/", "\\")
        # Windows reads the \\ as its separator: here it is the host's.
        path = os.path.join(folder, *file.split("\\"))
        if not os.path.isfile(path):
            printed.append(f"missing: {file}")
            continue
        # Get-FileHash gives upper-case hex, which the command lowers.
        got = hashlib.sha256(open(path, "rb").read()).hexdigest().upper().lower()
        if got != digest.lower():
            printed.append(f"differs: {file}")
    return printed or ["all match"]


def check_sums_command(check, text, folder):
    """The README's PowerShell command takes every step it must, and those steps, run on the
    unpacked archive and on copies of it spoilt in each way, say what they should; sha256sum -c,
    the README's other command, passes too."""
    command = sums_command(text)
    joined = "\n".join(command)
    split_pattern = None
    for step, pattern in SUMS_COMMAND_STEPS.items():
        found = re.search(pattern, joined, re.M)
        if check.expect(found, f"README.txt: the PowerShell command does not: {step}") and \
                found.groups():
            split_pattern = found.group(1)
    if split_pattern is None:
        return
    sums = open(os.path.join(folder, "SHA256SUMS"), encoding="ascii").read()
    first = sums.splitlines()[0].split("  ", 1)[1]
    catalog = next(line.split("  ", 1)[1] for line in sums.splitlines() if "/" in line)
    spoilt = {
        "as packed": (lambda copy: None, ["all match"]),
        "upper-case hashes and sha256sum's binary form (*)": (
            lambda copy: rewrite_sums(copy, lambda h, n: f"{h.upper()} *{n}"), ["all match"]),
        "a catalog changed": (
            lambda copy: append(os.path.join(copy, *catalog.split("/")), b";"),
            ["differs: " + catalog.replace("/", "\\")]),
        "a file removed": (lambda copy: os.remove(os.path.join(copy, first)),
                           ["missing: " + first]),
    }
    with tempfile.TemporaryDirectory(prefix="osvane-sums.") as work:
        for title, (spoil, wanted) in spoilt.items():
            copy = os.path.join(work, re.sub(r"\W+", "-", title))
            shutil.copytree(folder, copy)
            spoil(copy)
            printed = run_sums_command(split_pattern, copy)
            check.expect(printed == wanted, f"README.txt's PowerShell command, {title}: "
                                            f"prints {printed}, not {wanted}")
    if shutil.which("sha256sum"):
        done = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=folder, capture_output=True,
                              text=True)
        check.expect(done.returncode == 0,
                     f"sha256sum -c SHA256SUMS fails in the unpacked folder: {done.stdout}")
    check.expect('"sha256sum -c SHA256SUMS"' in text, "README.txt does not give sha256sum -c")


def rewrite_sums(folder, form):
    path = os.path.join(folder, "SHA256SUMS")
    lines = [line.split("  ", 1) for line in open(path, encoding="ascii").read().splitlines()]
    with open(path, "w", encoding="ascii") as out:
        out.writelines(form(digest, name) + "\n" for digest, name in lines)


def append(path, data):
    with open(path, "ab") as stream:
        stream.write(data)


def check_languages_table(check, text):
    """Each translation's line: its file and, where known, the language's name in one column."""
    rows = re.findall(r"^  (lang\\\S+\.ini)( +)(\S.*)?$", text, re.M)
    named = [(name, gap) for name, gap, language in rows if language]
    check.expect(named, "README.txt names no language beside its file")
    check.expect(len({len(name) + len(gap) for name, gap in named}) <= 1,
                 f"README.txt: the languages do not stand in one column: {rows}")


def check_windows_versions(check, readme_path, directory):
    """The Windows versions the README names are the ones the manifests declare."""
    declared = None
    for program in PROGRAMS:
        manifest = pe_resources.manifest(os.path.join(directory, program)) or ""
        ids = set(re.findall(r'<supportedOS\s+Id="([^"]*)"', manifest))
        check.expect(ids and ids <= set(SUPPORTED_OS), f"{program}: unknown supportedOS {ids}")
        check.expect(declared is None or ids == declared,
                     "the two programs' manifests declare different Windows versions")
        declared = ids
    text = open(readme_path, encoding="ascii").read()
    line = re.search(r"^  Windows +(.*)$", text, re.M)
    # "7, 8, 8.1, 10 or 11, 32-bit or 64-bit": the numbers before the word sizes.
    versions = line.group(1).split("32-bit")[0] if line else ""
    named = set(re.findall(r"\d+(?:\.\d+)?", versions))
    wanted = {version for id_ in declared or () for version in SUPPORTED_OS.get(id_, [])}
    check.expect(named == wanted,
                 f"README.txt names Windows {sorted(named)}; the manifests declare {sorted(wanted)}")


def check_executables(check, directory, header):
    numbers = header["numbers"]
    dotted = ".".join(str(n) for n in numbers)
    for program in PROGRAMS:
        path = os.path.join(directory, program)
        try:
            block = pe_resources.version_block(path)
            manifest = pe_resources.manifest(path) or ""
        except (OSError, ValueError) as error:
            check.expect(False, f"{program}: {error}")
            continue
        strings = block["strings"]
        for field in ("file", "product"):
            check.expect(block[field] == numbers,
                         f"{program}: numeric {field} version {block[field]}, expected {numbers}")
        for field in ("FileVersion", "ProductVersion"):
            check.expect(strings.get(field) == header["version"],
                         f"{program}: {field} {strings.get(field)!r}, expected {header['version']!r}")
        check.expect(strings.get("ProductName") == header["product"],
                     f"{program}: ProductName {strings.get('ProductName')!r}")
        check.expect(strings.get("OriginalFilename") == program,
                     f"{program}: OriginalFilename {strings.get('OriginalFilename')!r}")
        identity = re.search(r'<assemblyIdentity[^>]*\sversion="([^"]*)"', manifest)
        check.expect(identity and identity.group(1) == dotted,
                     f"{program}: the manifest's assembly version is not {dotted}")
        description = header["descriptions"][program]
        check.expect(strings.get("FileDescription") == description,
                     f"{program}: FileDescription {strings.get('FileDescription')!r}")
        check.expect(f"<description>{description}</description>" in manifest,
                     f"{program}: the manifest's description is not {description!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("archive")
    parser.add_argument("version_header")
    parser.add_argument("lang_dir")
    parser.add_argument("licence", help="the LICENSE of the sources")
    parser.add_argument("report_address", help="where the README must say to report a problem")
    parser.add_argument("--executables", action="store_true",
                        help="also check the version block and manifest of both programs")
    parser.add_argument("--unpack-to", help="a new directory to unpack into (kept)")
    args = parser.parse_args()

    header = read_version_header(args.version_header)
    check = Checker()
    with tempfile.TemporaryDirectory(prefix="osvane-package.") as scratch:
        target = args.unpack_to or scratch
        if args.unpack_to:
            os.makedirs(target)  # a fresh one: nothing from before may pass for the archive's
        folder = check_archive(check, args.archive, header, args.lang_dir, target, args.licence,
                               args.report_address)
        if args.executables:
            check_executables(check, folder, header)
            check_windows_versions(check, os.path.join(folder, "README.txt"), folder)
    for failure in check.failures:
        print("FAIL:", failure)
    if check.failures:
        return 1
    print(f"ok: {os.path.basename(args.archive)} holds what it should, version {header['version']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
