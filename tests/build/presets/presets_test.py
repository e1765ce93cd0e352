#!/usr/bin/env python3
"""Checks CMakePresets.json and the scripts that build through it.

    presets_test.py CMAKE SOURCE_DIR
"""
import json
import os
import re
import subprocess
import sys

cmake, top = sys.argv[1], os.path.realpath(sys.argv[2])
toolchain = os.path.join(top, "cmake", "mingw-i686.cmake")
failures = []
if not os.path.isfile(os.path.join(top, "CMakePresets.json")):
    sys.exit(f"no CMakePresets.json in {top}: the scripts cannot build through presets")


def fail(text):
    failures.append(text)


# preset: (its tree, cache variables it must set besides the warnings as errors)
configure = {
    "native": ("build/native", {"CMAKE_BUILD_TYPE": "RelWithDebInfo"}),
    "release": ("build/release", {"CMAKE_BUILD_TYPE": "Release"}),
    "clang-release": ("build/clang-release", {"CMAKE_BUILD_TYPE": "Release",
                                              "CMAKE_C_COMPILER": "clang",
                                              "CMAKE_CXX_COMPILER": "clang++"}),
    "sanitize": ("build/sanitize", {"CMAKE_BUILD_TYPE": "Debug", "OSVANE_SANITIZE": "ON",
                                    "OSVANE_BENCH": "OFF"}),
    "tsan": ("build/tsan", {"OSVANE_TSAN": "ON", "OSVANE_BENCH": "OFF"}),
    "fuzz": ("build/fuzz", {"OSVANE_FUZZ": "ON", "CMAKE_C_COMPILER": "clang",
                            "CMAKE_CXX_COMPILER": "clang++"}),
    "windows": ("build/win", {"CMAKE_BUILD_TYPE": "RelWithDebInfo",
                              "CMAKE_TOOLCHAIN_FILE": toolchain}),
    "windows-release": ("build/win-release", {"CMAKE_BUILD_TYPE": "Release",
                                              "CMAKE_TOOLCHAIN_FILE": toolchain}),
}
# test preset: (its configure preset, the label it runs or None for the whole tree)
tests = {
    "unit": ("native", "unit"),
    "e2e": ("native", "e2e"),
    "native": ("native", None),
    "sanitize": ("sanitize", "unit"),
    "clang-release": ("clang-release", "unit"),
    "tsan": ("tsan", "(unit|e2e)"),
    "gui": ("windows", "gui"),
    "windows": ("windows", None),
}


def run(*args):
    done = subprocess.run([cmake, *args], cwd=top, capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"cmake {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


# This CMake reads the file as it is (its schema version, every inheritance).
listed = run("--list-presets=all")
for name in configure:
    if f'"{name}"' not in listed:
        fail(f"no configure preset {name!r} in: {listed}")

# The variables as CMake resolves them through the inheritance, without configuring.
for name, (_, wanted) in configure.items():
    shown = dict(re.findall(r'^\s+(\w+)(?::\w+)?="(.*)"$', run("--preset", name, "-N"), re.M))
    wanted = dict(wanted, CMAKE_COMPILE_WARNING_AS_ERROR="ON")
    for variable, value in wanted.items():
        if shown.get(variable) != value:
            fail(f"preset {name}: {variable} is {shown.get(variable)!r}, not {value!r}")

presets = json.load(open(os.path.join(top, "CMakePresets.json")))
by_name = {p["name"]: p for p in presets["configurePresets"]}


def resolved(preset, key):
    while key not in preset and "inherits" in preset:
        preset = by_name[preset["inherits"]]
    return preset.get(key)


for name, (tree, _) in configure.items():
    if name not in by_name:
        continue
    binary = (resolved(by_name[name], "binaryDir") or "").replace("${sourceDir}", top)
    binary = binary.replace("${presetName}", name)
    if os.path.normpath(binary) != os.path.join(top, tree):
        fail(f"preset {name} builds in {binary}, not in {tree}")
    if name not in {p["name"] for p in presets["buildPresets"]}:
        fail(f"no build preset {name!r}")

tests_by_name = {p["name"]: p for p in presets["testPresets"]}


def test_field(preset, *path):
    while True:
        value = preset
        for key in path:
            value = value.get(key, {}) if isinstance(value, dict) else {}
        if value != {} or "inherits" not in preset:
            return value if value != {} else None
        preset = tests_by_name[preset["inherits"]]


for name, (tree, label) in tests.items():
    preset = tests_by_name.get(name)
    if preset is None:
        fail(f"no test preset {name!r}")
        continue
    if test_field(preset, "configurePreset") != tree:
        fail(f"test preset {name} runs the tree of {test_field(preset, 'configurePreset')}")
    got = test_field(preset, "filter", "include", "label")
    if (label and got != f"^{label}$") or (not label and got):
        fail(f"test preset {name} runs the label {got!r}, not {label!r}")
    if test_field(preset, "output", "outputOnFailure") is not True:
        fail(f"test preset {name} hides the output of a failed test")

# A race report ends the process with an exit code of its own, so that no test passes over it.
race_options = test_field(tests_by_name.get("tsan", {}), "environment", "TSAN_OPTIONS") or ""
for option in ("halt_on_error=1", "exitcode=66"):
    if option not in race_options.split(":"):
        fail(f"test preset tsan runs without {option} in TSAN_OPTIONS: {race_options!r}")

# Only the two commands of the README (and .ci/run through the test command) install;
# the others check. No script configures a tree of its own; scripts/check.sh takes any tree
# it is given.
setup_allowed = {"scripts/test.sh", "scripts/demo.sh", "scripts/setup.sh"}
for folder in ("scripts", "bench"):
    for entry in sorted(os.listdir(os.path.join(top, folder))):
        path = f"{folder}/{entry}"
        if not entry.endswith(".sh") or path == "scripts/check.sh":
            continue
        for number, line in enumerate(open(os.path.join(top, path)), 1):
            code = line.split("#", 1)[0]
            if re.search(r"\bcmake\b.*\s-[SB]\s", code):
                fail(f"{path}:{number} configures a tree without a preset: {line.strip()}")
            if re.search(r"\bcmake\s+--build\b", code) and "--preset" not in code:
                fail(f"{path}:{number} builds without a preset: {line.strip()}")
            if (re.search(r"scripts/setup\.sh(?!\s+--check)", code)
                    and path not in setup_allowed):
                fail(f"{path}:{number} runs the set-up: {line.strip()}")

for text in failures:
    print(text, file=sys.stderr)
sys.exit(1 if failures else 0)
