#!/usr/bin/env python3
"""Checks the source tree's layering (docs/architecture.md).

Every source folder has a place in one order, lowest first. A file may include project
headers only from its own folder or from folders below it, so two folders never include
each other. The folders below the windows never include Qt. No folder holds more than
MAX_FILES source files directly. Exits 1 and names every breach; 0 when there is none.
"""
import os
import re
import sys

ORDER = [
    'platform', 'platform/driver',
    'sdk', 'decoders',
    'engine/core', 'engine/io', 'engine/packets', 'engine/streams', 'engine/addressbook', 'engine/capture',
    'engine/connections', 'engine/files', 'engine/dissection', 'engine/filter', 'engine/profiles', 'engine/statistics',
    'engine/export', 'engine/startup',
    'cli',
    'widgets/charts', 'widgets', 'analysis', 'options', 'generator', 'monitor', 'app',
]
# May include any folder: they sit on top of everything they test or measure.
ON_TOP = ['tests', 'bench', 'fuzz']
WITHOUT_QT = ['platform', 'sdk', 'decoders', 'engine', 'cli']
MAX_FILES = 50
SOURCE = re.compile(r'\.(h|hpp|c|cpp)$')
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<Q', re.M)


def unit_of(path):
    """The longest ORDER entry the path lies in, or None."""
    best = None
    for unit in ORDER:
        if path == unit or path.startswith(unit + '/'):
            if best is None or len(unit) > len(best):
                best = unit
    return best


def under(path, folders):
    return any(path == f or path.startswith(f + '/') for f in folders)


def source_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith('.') and not d.startswith('build')]
        for name in files:
            if SOURCE.search(name):
                yield os.path.relpath(os.path.join(folder, name), root)


def check(root):
    breaches = []
    per_folder = {}
    for path in source_files(root):
        folder = os.path.dirname(path)
        per_folder[folder] = per_folder.get(folder, 0) + 1
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            text = f.read()
        if under(path, WITHOUT_QT) and QT_INCLUDE.search(text):
            breaches.append(f'{path}: includes Qt, which its folder must not')
        if under(path, ON_TOP):
            continue
        own = unit_of(path)
        if own is None:
            continue
        for included in PROJECT_INCLUDE.findall(text):
            target = unit_of(included)
            if target is None or target == own:
                continue
            if ORDER.index(target) > ORDER.index(own):
                breaches.append(f'{path}: includes "{included}" from {target}/, which is above {own}/')
    for folder, count in sorted(per_folder.items()):
        if count > MAX_FILES:
            breaches.append(f'{folder}/: {count} source files directly inside (at most {MAX_FILES})')
    return breaches


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    breaches = check(os.path.abspath(root))
    for line in breaches:
        print(line, file=sys.stderr)
    if breaches:
        print(f'layering: {len(breaches)} breach(es)', file=sys.stderr)
        return 1
    print('layering: every include points down')
    return 0


if __name__ == '__main__':
    sys.exit(main())
