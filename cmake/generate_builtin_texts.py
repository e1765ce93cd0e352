#!/usr/bin/env python3
"""Writes the table of the built-in English texts, a C++ source file, from the English catalog.

    generate_builtin_texts.py CATALOG KEYS_HEADER OUTPUT

The texts are read by the rules the program's own reader applies to a catalog in the ANSI
code page (a line ends at CR or LF, blanks go at both ends of lines, names and values, a
section name is matched without regard to ASCII case, one pair of enclosing quotes goes), so
that a built-in text is what the program would read from CATALOG. KEYS_HEADER's SECTION_ and
KEY_ constants name the entries: every key there must have exactly one text in CATALOG, and
CATALOG may hold no entry that is not there. Anything else stops the build, naming the line.
"""
import os
import re
import sys

BLANKS = bytes([0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1A, 0x20])
UTF8_MARK = b"\xef\xbb\xbf"
LITERAL_PIECE = 72  # bytes of a text per line of the table


class CatalogError(Exception):
    pass


def read_constants(header_path):
    """The SECTION_ and KEY_ constants of the keys header: sections as {lower-case value:
    (value, name)}, as the reader matches a section name without regard to case; keys as
    {value: name}."""
    with open(header_path, encoding="utf-8") as header:
        text = header.read()
    sections, keys = {}, {}
    pattern = r'constexpr\s+const\s+char\s*\*\s*((?:SECTION|KEY)_\w+)\s*=\s*"([^"\\]*)"\s*;'
    for name, value in re.findall(pattern, text):
        if name.startswith("SECTION_"):
            if value.lower() in sections:
                raise CatalogError(f"{header_path}: {name} and {sections[value.lower()][1]} "
                                   f"are the same section")
            sections[value.lower()] = (value, name)
        else:
            if value in keys:
                raise CatalogError(f"{header_path}: {name} and {keys[value]} are both \"{value}\"")
            keys[value] = name
    if not sections or not keys:
        raise CatalogError(f"{header_path}: no SECTION_ or no KEY_ constants found")
    return sections, keys


def value_of(raw):
    """A stored value as the reader hands it over: up to its first NUL, without one pair of
    enclosing quotes."""
    value = raw.split(b"\0", 1)[0]
    if len(value) >= 2 and value[:1] in (b"'", b'"') and value[-1:] == value[:1]:
        value = value[1:-1]
    return value


def read_catalog(catalog_path, sections, keys):
    """The catalog's entries in their order, as (section, key, text bytes), the section and
    the key as the keys header spells them."""
    with open(catalog_path, "rb") as catalog:
        data = catalog.read()
    if data.startswith(b"\xff\xfe") or data.startswith(b"\xfe\xff"):
        raise CatalogError(f"{catalog_path}: UTF-16; the English catalog is plain ASCII")
    if data.startswith(UTF8_MARK):
        data = data[len(UTF8_MARK):]
    entries = []
    seen_sections = set()
    seen_keys = {}
    section = None
    for number, line in enumerate(re.split(rb"\r\n|\r|\n", data), start=1):
        where = f"{catalog_path}:{number}"
        line = line.strip(BLANKS)
        if not line or line.startswith(b";"):
            continue
        close = line.rfind(b"]")
        if line.startswith(b"[") and close > 0:
            name = line[1:close].strip(BLANKS).split(b"\0", 1)[0].decode("latin-1")
            if name.lower() not in sections:
                raise CatalogError(f"{where}: [{name}] is no section of the keys header")
            if name.lower() in seen_sections:
                raise CatalogError(f"{where}: [{name}] again; only its first part would be read")
            seen_sections.add(name.lower())
            section = sections[name.lower()][0]
            continue
        if b"=" not in line:
            raise CatalogError(f"{where}: neither a section, an entry nor a comment")
        raw_key, raw_value = line.split(b"=", 1)
        key = raw_key.strip(BLANKS).split(b"\0", 1)[0].decode("latin-1")
        if section is None:
            raise CatalogError(f"{where}: {key} comes before any section")
        if key not in keys:
            raise CatalogError(f"{where}: {key} has no KEY_ constant in the keys header")
        if key in seen_keys:
            raise CatalogError(f"{where}: {key} again (first at line {seen_keys[key]})")
        seen_keys[key] = number
        text = value_of(raw_value.strip(BLANKS))
        if not text:
            raise CatalogError(f"{where}: {key} has no text")
        entries.append((section, key, text))
    missing = [name for value, name in keys.items() if value not in seen_keys]
    if missing:
        raise CatalogError(f"{catalog_path}: no text for {', '.join(missing)}")
    return entries


def escaped(text):
    """The bytes as pieces of a C++ string literal: quotes, backslashes and every byte outside
    printable ASCII escaped (an octal escape takes at most three digits, so no digit after it
    can run into it), and a '?' after a '?', so that no trigraph forms."""
    pieces = []
    for index, byte in enumerate(text):
        char = chr(byte)
        if char in "\"\\" or (char == "?" and index > 0 and text[index - 1:index] == b"?"):
            pieces.append("\\" + char)
        elif 0x20 <= byte < 0x7F:
            pieces.append(char)
        else:
            pieces.append(f"\\{byte:03o}")
    return pieces


def literal_lines(text):
    """The text as adjacent string literals of at most LITERAL_PIECE characters each, broken
    after a space where there is one."""
    lines, current = [], []
    for piece in escaped(text):
        if current and len("".join(current)) + len(piece) > LITERAL_PIECE:
            spaces = [i for i, p in enumerate(current) if p == " "]
            cut = spaces[-1] + 1 if spaces and spaces[-1] + 1 < len(current) else len(current)
            lines.append("".join(current[:cut]))
            current = current[cut:]
        current.append(piece)
    lines.append("".join(current))
    return [f'"{line}"' for line in lines]


def render(source, entries, keys):
    out = [
        f"// Generated by cmake/generate_builtin_texts.py from {source}: change the texts there.",
        '#include "text/builtin_texts.h"',
        "",
        "const BuiltinEntry BUILTIN_ENTRIES[] = {",
    ]
    for section, key, text in entries:
        out.append(f'    {{"{section}", "{key}",  // {keys[key]}')
        literals = literal_lines(text)
        literals[-1] += "},"
        out += ["     " + literal for literal in literals]
    out += [
        "};",
        "",
        "const std::size_t BUILTIN_ENTRY_COUNT = sizeof BUILTIN_ENTRIES / sizeof BUILTIN_ENTRIES[0];",
        "",
    ]
    return "\n".join(out)


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    catalog_path, header_path, output_path = argv[1:]
    try:
        sections, keys = read_constants(header_path)
        entries = read_catalog(catalog_path, sections, keys)
    except (CatalogError, OSError) as error:
        print(f"generate_builtin_texts: {error}", file=sys.stderr)
        return 1
    source = "/".join(os.path.normpath(catalog_path).replace(os.sep, "/").split("/")[-2:])
    table = render(source, entries, keys)
    with open(output_path, "w", encoding="utf-8", newline="\n") as output:
        output.write(table)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
