#!/usr/bin/env python3
"""Checks osvane-cli's JSON records against src/cli/record_schema.json.

    record_schema.py FILE...      every line of every FILE that begins with '{' is a record

Python here has no jsonschema module, so this holds a checker for the part of JSON Schema that
the schema uses: type, const, enum, pattern, minimum, maximum, required, properties,
additionalProperties (false), oneOf and local $ref; and, beyond JSON Schema, that an object's
fields come in the order its "required" lists them. Any other keyword stops it: a schema that
said more than is checked would pass records that it should not. Prints one line per fault and
exits 1 when there was one.
"""
import json
import os
import re
import sys

SCHEMA_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "cli",
                           "record_schema.json")
ANNOTATIONS = {"$schema", "$defs", "title", "description"}
CHECKED = {"type", "const", "enum", "pattern", "minimum", "maximum", "required", "properties",
           "additionalProperties", "oneOf", "$ref"}


def type_of(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "boolean"
    if isinstance(value, int):
        return "integer"
    if isinstance(value, float):
        return "number"
    if isinstance(value, str):
        return "string"
    if isinstance(value, list):
        return "array"
    return "object"


def same(a, b):
    # JSON's true is not 1, as Python's True == 1 would have it.
    return type_of(a) == type_of(b) and a == b


def faults(value, schema, root, where="$"):
    """The faults of `value` against `schema`, as lines."""
    unknown = set(schema) - CHECKED - ANNOTATIONS
    if unknown:
        raise ValueError(f"the checker does not know {sorted(unknown)} (at {where})")
    if "$ref" in schema:
        target = root
        for part in schema["$ref"].lstrip("#/").split("/"):
            target = target[part]
        found = faults(value, target, root, where)
        if found:
            return found
    kind = type_of(value)
    if "type" in schema:
        wanted = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
        if kind not in wanted and not (kind == "integer" and "number" in wanted):
            return [f"{where}: {kind}, wanted {' or '.join(wanted)}"]
    found = []
    if "const" in schema and not same(value, schema["const"]):
        found.append(f"{where}: {value!r}, wanted {schema['const']!r}")
    if "enum" in schema and not any(same(value, option) for option in schema["enum"]):
        found.append(f"{where}: {value!r}, wanted one of {schema['enum']!r}")
    if kind == "string" and "pattern" in schema and not re.search(schema["pattern"], value):
        found.append(f"{where}: {value!r} does not match {schema['pattern']}")
    if kind in ("integer", "number"):
        if "minimum" in schema and value < schema["minimum"]:
            found.append(f"{where}: {value} below {schema['minimum']}")
        if "maximum" in schema and value > schema["maximum"]:
            found.append(f"{where}: {value} above {schema['maximum']}")
    if kind == "object":
        for name in schema.get("required", []):
            if name not in value:
                found.append(f"{where}: no {name}")
        properties = schema.get("properties", {})
        for name, item in value.items():
            if name in properties:
                found += faults(item, properties[name], root, f"{where}.{name}")
            elif schema.get("additionalProperties", True) is False:
                found.append(f"{where}: {name} is no field of the schema")
        # Beyond JSON Schema: the fields come in the order "required" lists them.
        required = schema.get("required", [])
        if [name for name in value if name in required] != [n for n in required if n in value]:
            found.append(f"{where}: fields out of order: {list(value)}")
    if "oneOf" in schema:
        results = [faults(value, option, root, where) for option in schema["oneOf"]]
        passing = [r for r in results if not r]
        if len(passing) != 1:
            found.append(f"{where}: matches {len(passing)} of the schema's records, wanted 1; "
                         f"nearest faults: {min(results, key=len)}")
    return found


def load_schema():
    with open(SCHEMA_PATH, encoding="utf-8") as schema:
        return json.load(schema)


def record_faults(record, schema=None):
    schema = schema or load_schema()
    return faults(record, schema, schema)


def main(paths):
    schema = load_schema()
    bad = 0
    for path in paths:
        with open(path, encoding="utf-8") as lines:
            for number, line in enumerate(lines, 1):
                if not line.startswith("{"):
                    continue
                try:
                    record = json.loads(line)
                except ValueError as error:
                    print(f"{path}:{number}: not JSON: {error}")
                    bad += 1
                    continue
                for fault in record_faults(record, schema):
                    print(f"{path}:{number}: {fault}")
                    bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
