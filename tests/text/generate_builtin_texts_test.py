"""The generator of the built-in texts' table (cmake/generate_builtin_texts.py) refuses every
catalog that does not name exactly the keys of its keys header, naming what is wrong, and
writes the table of one that does.

    generate_builtin_texts_test.py GENERATOR
"""
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = None

KEYS_HEADER = """\
constexpr const char* SECTION_TITLE = "title";
constexpr const char* SECTION_MESSAGE = "message";
// section "title"
constexpr const char* KEY_CAPTION = "100";
// section "message"
constexpr const char* KEY_FIRST = "1020";
constexpr const char* KEY_SECOND = "1021";  // a comment after it
"""

GOOD_CATALOG = b"; a comment\n[title]\n100=Caption\n\n[message]\n1020=First\n1021=Second\n"


def run(catalog, keys_header=KEYS_HEADER):
    """The generator's exit code, its error output and the table it wrote (or None)."""
    with tempfile.TemporaryDirectory() as work:
        catalog_path = os.path.join(work, "lang.ini")
        header_path = os.path.join(work, "catalog_keys.h")
        table_path = os.path.join(work, "table.cpp")
        with open(catalog_path, "wb") as file:
            file.write(catalog)
        with open(header_path, "w", encoding="utf-8") as file:
            file.write(keys_header)
        done = subprocess.run([sys.executable, GENERATOR, catalog_path, header_path, table_path],
                              capture_output=True, text=True, check=False)
        table = None
        if os.path.exists(table_path):
            with open(table_path, encoding="utf-8") as file:
                table = file.read()
        return done.returncode, done.stderr, table


class Generator(unittest.TestCase):
    def test_writes_the_table_of_a_matching_catalog(self):
        code, errors, table = run(GOOD_CATALOG)
        self.assertEqual(0, code, errors)
        self.assertIn('{"title", "100",  // KEY_CAPTION\n     "Caption"},', table)
        self.assertIn('{"message", "1021",  // KEY_SECOND\n     "Second"},', table)
        self.assertLess(table.index('"1020"'), table.index('"1021"'))  # the catalog's order

    def test_refuses_a_catalog_that_differs_from_the_keys(self):
        cases = [
            ("a key without its text", b"[title]\n100=Caption\n[message]\n1020=First\n",
             "no text for KEY_SECOND"),
            ("an entry without a key", GOOD_CATALOG + b"1099=Extra\n",
             "lang.ini:8: 1099 has no KEY_ constant"),
            ("a section without a constant", GOOD_CATALOG + b"[extra]\n",
             "lang.ini:8: [extra] is no section"),
            ("a key twice", GOOD_CATALOG + b"1020=Again\n", "1020 again (first at line 6)"),
            ("a section twice", GOOD_CATALOG + b"[TITLE]\n", "[TITLE] again"),
            ("an entry before any section", b"100=Caption\n" + GOOD_CATALOG,
             "lang.ini:1: 100 comes before any section"),
            ("a line that is no entry", GOOD_CATALOG + b"just words\n",
             "lang.ini:8: neither a section, an entry nor a comment"),
            ("an empty text", b"[title]\n100=  \n[message]\n1020=First\n1021=Second\n",
             "lang.ini:2: 100 has no text"),
            ("a catalog in UTF-16", b"\xff\xfe" + GOOD_CATALOG.decode().encode("utf-16-le"),
             "UTF-16"),
        ]
        for name, catalog, message in cases:
            with self.subTest(name):
                code, errors, table = run(catalog)
                self.assertEqual(1, code)
                self.assertIn(message, errors)
                self.assertIsNone(table)

    def test_refuses_a_keys_header_without_constants_or_with_one_key_twice(self):
        cases = [
            ("no constants", "// nothing here\n", "no SECTION_ or no KEY_ constants"),
            ("a key twice", KEYS_HEADER + 'constexpr const char* KEY_THIRD = "1020";\n',
             'KEY_THIRD and KEY_FIRST are both "1020"'),
        ]
        for name, header, message in cases:
            with self.subTest(name):
                code, errors, _ = run(GOOD_CATALOG, header)
                self.assertEqual(1, code)
                self.assertIn(message, errors)


if __name__ == "__main__":
    GENERATOR = sys.argv.pop(1)
    unittest.main()
