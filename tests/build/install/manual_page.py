"""osvane-cli's manual page as man shows it, and the program's --help texts, taken apart into
the same pieces: sections, options, positionals, commands and exit codes, each with its words.
"""
import os
import re
import shutil
import subprocess


class PageError(Exception):
    pass


def render(page):
    """The page as man(1) shows it, in plain ASCII, each paragraph on one line; a warning of
    the formatter is an error of the page."""
    if shutil.which("man") is None:
        raise PageError("man is not installed: run 'bash scripts/setup.sh' (package man-db)")
    environment = dict(os.environ, MANWIDTH="2000", LC_ALL="C", MAN_KEEP_FORMATTING="")
    environment.pop("MANPAGER", None)
    environment.pop("PAGER", None)
    done = subprocess.run(["man", "--warnings=w", "-l", page], capture_output=True, text=True,
                          env=environment)
    if done.returncode != 0 or done.stderr.strip():
        raise PageError(f"man -l {page} said (exit code {done.returncode}):\n{done.stderr}")
    return done.stdout


def flat(lines):
    return " ".join(" ".join(lines).split())


def page_sections(text):
    """{(SECTION, SUBSECTION or None): [lines]} of a page that man has shown: a section's
    heading starts its line, a subsection's is indented by 3."""
    sections, key = {}, None
    for line in text.splitlines()[1:]:
        indent = len(line) - len(line.lstrip(" "))
        if line.strip() and indent == 0:
            key = (line.strip(), None)
        elif line.strip() and indent == 3 and key is not None:
            key = (key[0], line.strip())
        elif key is not None:
            sections.setdefault(key, []).append(line)
            continue
        if key is not None:
            sections.setdefault(key, [])
    return sections


def tags(lines):
    """The tags of a section's tagged paragraphs that name an option or an exit code, as the
    line indented by 7 starts: "0", "-q, --quiet", "--log FILE" (a short tag's words follow
    it on its line)."""
    found = []
    for line in lines:
        if len(line) - len(line.lstrip(" ")) == 7:
            tag = re.match(r"(\d+|-[\w-]+(?:, -[\w-]+)*(?: [A-Z]+\b)?)(?!\S)", line.strip())
            if tag:
                found.append(tag.group(1))
    return found


class Help:
    """One --help text: its description (first line), its other paragraphs, and the rows of
    its Options, Positionals, Subcommands and Exit codes."""

    ROW = re.compile(r"^  (\S(?:.*?\S)?)(?:\s{2,}(\S.*))?$")

    def __init__(self, text):
        self.description = ""
        self.paragraphs = []
        self.options = []  # (names, argument, words)
        self.positionals = []  # (name, words)
        self.commands = []  # (name, words)
        self.codes = []  # (code, words)
        lines = text.splitlines()
        section = None
        for index, line in enumerate(lines):
            if not line.strip():
                section = None
                continue
            if section is None and line.endswith(":") and not line.startswith(" "):
                section = line[:-1]
                continue
            if section is None:
                if line.startswith("Usage:"):
                    continue
                if not self.description:
                    self.description = line.strip()
                else:
                    self.paragraphs.append(line.strip())
                continue
            if section == "Exit codes":
                code = re.match(r"^\s*(\d+)  (\S.*)$", line)
                if not code:
                    raise PageError(f"not an exit code's row: {line!r}")
                self.codes.append((code.group(1), code.group(2)))
                continue
            if line.startswith("   "):
                continue  # the words of the row above, taken with it
            row = self.ROW.match(line)
            if not row:
                raise PageError(f"not a row of {section}: {line!r}")
            head, words = row.group(1), row.group(2)
            if words is None and index + 1 < len(lines) and lines[index + 1].startswith("    "):
                words = lines[index + 1].strip()  # CLI11 puts a long head's words below it
            if section == "Options":
                parts = head.split(" ", 1)
                self.options.append((parts[0].split(","), parts[1] if len(parts) > 1 else "",
                                     words or ""))
            elif section == "Positionals":
                self.positionals.append((head.split(" ", 1)[0], words or ""))
            elif section == "Subcommands":
                self.commands.append((head, words or ""))


def shown_option(names, argument):
    """The option's tag as the page shows it: "-q, --quiet", "--log FILE"."""
    return ", ".join(names) + (f" {argument}" if argument else "")


def contains(text, phrase):
    """`phrase` stands whole in `text`, not as a part of a longer word or number."""
    return re.search(r"(?<!\S)" + re.escape(phrase) + r"(?!\S)", text) is not None
