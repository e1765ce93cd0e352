#!/usr/bin/env python3
"""The manual page says what osvane-cli's --help texts say, in the same words: the program's
description and its other paragraphs, every command, every option with its argument and
words, every positional and every exit code with its meaning, each where it belongs (a
command's own under its subsection, the program's and those that every command shares under
OPTIONS, the program's exit codes under EXIT STATUS); and the page names no option, command or
exit code that the help does not. man shows it without a warning.

  manual_page_test.py OSVANE_CLI PAGE
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from manual_page import (Help, PageError, contains, flat, page_sections, render,  # noqa: E402
                         shown_option, tags)


def help_of(program, *command):
    done = subprocess.run([program, *command, "--help"], capture_output=True, text=True)
    if done.returncode != 0:
        raise PageError(f"{' '.join(command) or 'osvane-cli'} --help ended with {done.returncode}")
    return Help(done.stdout)


def check(program, page):
    failures = []
    top = help_of(program)
    commands = {name: help_of(program, name) for name, _ in top.commands}
    sections = page_sections(render(page))

    def section(name, sub=None):
        lines = sections.get((name, sub))
        if lines is None:
            failures.append(f"the page has no {name}" + (f" / {sub}" if sub else ""))
            return []
        return lines

    subsections = {sub.split()[0]: sub for (name, sub) in sections if name == "COMMANDS" and sub}
    description = flat(section("DESCRIPTION"))
    options = section("OPTIONS")
    options_text = flat(options)
    # Options that the program and every command share, word for word, are told once.
    shared = {(tuple(names), argument, words) for names, argument, words in top.options}
    every_command = set.intersection(*(
        {(tuple(n), a, w) for n, a, w in help.options} for help in commands.values()))
    told_once = shared | every_command

    def expect(condition, message):
        if not condition:
            failures.append(message)
        return condition

    for paragraph in [top.description] + top.paragraphs:
        expect(contains(description, paragraph), f"DESCRIPTION lacks the help's \"{paragraph}\"")
    for names, argument, words in sorted(told_once):
        phrase = f"{shown_option(names, argument)} {words}"
        expect(contains(options_text, phrase), f"OPTIONS lacks \"{phrase}\"")
    codes = flat(section("EXIT STATUS"))
    for code, words in top.codes:
        expect(contains(codes, f"{code} {words}"), f"EXIT STATUS lacks \"{code}  {words}\"")

    for name, words in top.commands:
        help = commands[name]
        sub = subsections.get(name)
        if not expect(sub is not None, f"COMMANDS has no subsection for {name}"):
            continue
        lines = sections[("COMMANDS", sub)]
        text = flat(lines)
        expect(contains(text, words), f"{name}: the page lacks the program's \"{words}\"")
        expect(contains(text, help.description),
               f"{name}: the page lacks its help's \"{help.description}\"")
        for positional, meaning in help.positionals:
            expect(contains(text, f"{positional} {meaning}"),
                   f"{name}: the page lacks \"{positional} {meaning}\"")
        for names, argument, meaning in help.options:
            if (tuple(names), argument, meaning) in told_once:
                continue
            phrase = f"{shown_option(names, argument)} {meaning}"
            expect(contains(text, phrase), f"{name}: the page lacks \"{phrase}\"")
        for code, meaning in help.codes:
            expect(contains(text, f"{code} {meaning}"),
                   f"{name}: the page lacks exit code \"{code}  {meaning}\"")
        # Nothing the help does not have.
        own_names = {n for names, _, _ in help.options for n in names}
        own_codes = {code for code, _ in help.codes}
        for tag in tags(lines):
            if tag[0].isdigit():
                expect(tag in own_codes, f"{name}: the page has exit code {tag}, its help not")
            else:
                for option in tag.split(", "):
                    expect(option.split(" ")[0] in own_names,
                           f"{name}: the page has {option}, its help not")

    for sub_name in subsections:
        expect(sub_name in commands, f"COMMANDS has {sub_name}, which the program does not have")
    known = {n for names, _, _ in told_once for n in names}
    for tag in tags(options):
        for option in tag.split(", "):
            expect(option.split(" ")[0] in known, f"OPTIONS has {option}, the help not")
    top_codes = {code for code, _ in top.codes}
    for tag in tags(section("EXIT STATUS")):
        expect(tag in top_codes, f"EXIT STATUS has {tag}, which the program's help does not")
    return failures


def main():
    program, page = sys.argv[1:3]
    try:
        failures = check(program, page)
    except PageError as error:
        failures = [str(error)]
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        print("The page is packaging/install/osvane-cli.1.in: give it the help's words.")
        return 1
    print(f"ok: {os.path.basename(page)} says what every --help says, in the same words")
    return 0


if __name__ == "__main__":
    sys.exit(main())
