#!/usr/bin/env python3
"""Validates a JSON document against a JSON schema, the draft the schema names.

    validatejson.py SCHEMA DOCUMENT

Prints each error with its place in the document; exits 0 when valid, 1 when not, 3 when
the jsonschema module is missing.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed", file=sys.stderr)
    sys.exit(3)

with open(sys.argv[1], encoding="utf-8") as schema_file:
    schema = json.load(schema_file)
with open(sys.argv[2], encoding="utf-8") as document_file:
    document = json.load(document_file)

validator_class = jsonschema.validators.validator_for(schema)
validator_class.check_schema(schema)
validator = validator_class(schema, format_checker=jsonschema.FormatChecker())
errors = sorted(validator.iter_errors(document), key=lambda error: list(error.path))
for error in errors:
    place = "/".join(str(part) for part in error.path)
    print(f"{place}: {error.message}")
sys.exit(1 if errors else 0)
