#!/usr/bin/env python3
"""The packing script signs both executables when OSVANE_SIGN_CERT and OSVANE_SIGN_KEY name a
certificate and its key (a throwaway pair made here), before SHA256SUMS is made; says in one
line that it is unsigned without them; and refuses, clearly and leaving no archive, a key that
is not the certificate's, a key it cannot read, and one of the two alone. No run shows anything
of a key.

  signing_test.py MAKE_PACKAGE_SCRIPT README VERSION_HEADER LANG_DIR WINDOW_EXE CLI_EXE STRIP
                  OSSLSIGNCODE
"""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import check_package  # noqa: E402


def openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, capture_output=True)


def key_lines(path):
    """The lines of a PEM key's body: none of them may be shown."""
    return [line for line in open(path).read().splitlines() if line and "-----" not in line]


def verifies(osslsigncode, program, ca):
    done = subprocess.run([osslsigncode, "verify", "-CAfile", ca, "-in", program],
                          capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)
    return done.returncode == 0 and "Signature verification: ok" in done.stdout


def main():
    script, readme, header, lang_dir, window, cli, strip, osslsigncode = sys.argv[1:9]
    version = check_package.read_version_header(header)["version"]
    licence = os.path.join(os.path.dirname(os.path.abspath(script)), "..", "LICENSE")
    report_address = "https://bugs.distributor.example/osvane"
    failures = []
    with tempfile.TemporaryDirectory(prefix="osvane-signing.") as work:
        cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
        other_key = os.path.join(work, "other-key.pem")
        locked_key = os.path.join(work, "locked-key.pem")
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                "-days", "2", "-subj", "/CN=Osvane test signer")
        openssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
                "-out", other_key)
        openssl("pkey", "-in", key, "-aes256", "-passout", "pass:not-given", "-out", locked_key)
        secrets = key_lines(key) + key_lines(other_key)

        def pack(title, signing):
            folder = os.path.join(work, title.replace(" ", "-"))
            os.makedirs(folder)
            archive = os.path.join(folder, f"Osvane-{version}-win32.zip")
            env = {k: v for k, v in os.environ.items() if not k.startswith("OSVANE_SIGN_")}
            env.update(signing)
            done = subprocess.run(
                ["cmake", f"-DARCHIVE={archive}", f"-DSTAGE={folder}/stage",
                 f"-DVERSION={version}", f"-DWINDOW_PROGRAM={window}", f"-DCLI_PROGRAM={cli}",
                 f"-DLANG_DIR={lang_dir}", f"-DREADME={readme}",
                 f"-DLICENSE={licence}", f"-DREPORT_ADDRESS={report_address}", f"-DSTRIP={strip}",
                 f"-DPYTHON={sys.executable}", f"-DOSSLSIGNCODE={osslsigncode}", "-P", script],
                env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=300)
            output = done.stdout + done.stderr
            shown = [line for line in secrets if line in output]
            if shown:
                failures.append(f"{title}: the output shows {len(shown)} lines of a key")
            return done.returncode, output, archive, folder

        def judge(title, archive, folder):
            check = check_package.Checker()
            unpacked = check_package.check_archive(
                check, archive, check_package.read_version_header(header), lang_dir,
                os.path.join(folder, "unpacked"), licence, report_address)
            failures.extend(f"{title}: {failure}" for failure in check.failures)
            packed = open(archive, "rb").read()
            if any(line.encode() in packed for line in secrets):
                failures.append(f"{title}: the archive holds a line of a key")
            return unpacked

        status, output, archive, folder = pack("unsigned", {})
        unsigned_lines = [line for line in output.splitlines() if "unsigned" in line]
        if status != 0 or len(unsigned_lines) != 1:
            failures.append(f"unsigned: exit {status}, expected one line that says so: {output!r}")
        else:
            unpacked = judge("unsigned", archive, folder)
            for program in check_package.PROGRAMS:
                if verifies(osslsigncode, os.path.join(unpacked, program), cert):
                    failures.append(f"unsigned: {program} verifies although nothing signed it")

        status, output, archive, folder = pack("signed", {
            "OSVANE_SIGN_CERT": cert, "OSVANE_SIGN_KEY": key})
        if status != 0 or "unsigned" in output or "signed" not in output:
            failures.append(f"signed: exit {status}, output {output!r}")
        else:
            # The checksums are those of the signed files (judge checks SHA256SUMS).
            unpacked = judge("signed", archive, folder)
            for program in check_package.PROGRAMS:
                if not verifies(osslsigncode, os.path.join(unpacked, program), cert):
                    failures.append(f"signed: {program} does not verify against the certificate")

        refusals = [
            ("a key that is not the certificate's",
             {"OSVANE_SIGN_CERT": cert, "OSVANE_SIGN_KEY": other_key},
             f"does not belong to the certificate in {cert}"),
            ("a key locked with a passphrase",
             {"OSVANE_SIGN_CERT": cert, "OSVANE_SIGN_KEY": locked_key},
             f"cannot read the key in {locked_key}"),
            ("the certificate alone", {"OSVANE_SIGN_CERT": cert},
             "OSVANE_SIGN_KEY is not set"),
            ("a key that is not there",
             {"OSVANE_SIGN_CERT": cert, "OSVANE_SIGN_KEY": os.path.join(work, "missing.pem")},
             "which is not a file"),
        ]
        for title, signing, reason in refusals:
            status, output, archive, _ = pack(title, signing)
            flat = " ".join(output.split())
            if status == 0 or reason not in flat or "cannot sign" not in flat:
                failures.append(f"{title}: exit {status}, expected a refusal naming "
                                f"'{reason}': {output!r}")
            if os.path.exists(archive):
                failures.append(f"{title}: an archive was written all the same")
            print(("ok  " if status != 0 and reason in flat else "FAIL") + f" refused: {title}")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("ok: both executables signed and verified; unsigned said in one line; wrong, "
          "unreadable and lone keys refused; no key shown")
    return 0


if __name__ == "__main__":
    sys.exit(main())
