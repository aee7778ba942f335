#!/usr/bin/env python3
"""check_guide.py SOURCE_DIR [--write]

The guide (docs/guide.md) quotes the sources instead of copying them: a line
<!-- from PATH: NAME --> stands before a fenced code block, which must equal
the lines between the markers [guide:NAME] and [/guide:NAME] of the file
PATH (relative to SOURCE_DIR). Reports every quote that differs from its
region or names a region that does not exist, and every region of a marked
file that the guide does not quote. With --write it fills each quoted block
from the source in place (for whoever edits the guide); the check itself
never changes a file. Status 0 all quotes agree, 1 some do not, 2 bad usage.
"""
import os
import re
import sys

QUOTE = re.compile(r"^<!-- from (\S+): (\S+) -->$")
BEGIN = re.compile(r"\[guide:([\w-]+)\]")
END = re.compile(r"\[/guide:([\w-]+)\]")


def regions_of(path):
    regions, open_name, lines = {}, None, []
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source.read().split("\n"), 1):
            end, begin = END.search(line), BEGIN.search(line)
            if end:
                if end.group(1) != open_name:
                    raise ValueError(f"{path}:{number}: [/guide:{end.group(1)}] closes no open region")
                regions[open_name], open_name = lines, None
            elif begin:
                if open_name is not None:
                    raise ValueError(f"{path}:{number}: [guide:{begin.group(1)}] inside {open_name}")
                if begin.group(1) in regions:
                    raise ValueError(f"{path}:{number}: a second region {begin.group(1)}")
                open_name, lines = begin.group(1), []
            elif open_name is not None:
                lines.append(line)
    if open_name is not None:
        raise ValueError(f"{path}: region {open_name} is not closed")
    return regions


def main():
    args = sys.argv[1:]
    write = "--write" in args
    args = [a for a in args if a != "--write"]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    root = args[0]
    guide_path = os.path.join(root, "docs", "guide.md")
    try:
        guide = open(guide_path, encoding="utf-8").read().split("\n")
    except OSError as error:
        print(f"check_guide.py: {error}", file=sys.stderr)
        return 2
    problems, out, files, quoted = [], [], {}, set()
    i = 0
    while i < len(guide):
        line = guide[i]
        out.append(line)
        i += 1
        match = QUOTE.match(line)
        if not match:
            continue
        path, name = match.groups()
        where = f"{guide_path}:{i}"
        if path not in files:
            try:
                files[path] = regions_of(os.path.join(root, path))
            except (OSError, ValueError) as error:
                problems.append(f"{where}: {error}")
                files[path] = {}
        region = files[path].get(name)
        if region is None:
            problems.append(f"{where}: {path} has no region {name}")
            continue
        quoted.add((path, name))
        if i >= len(guide) or not guide[i].startswith("```"):
            problems.append(f"{where}: no code block follows the quote of {path}: {name}")
            continue
        out.append(guide[i])
        start = i + 1
        end = start
        while end < len(guide) and guide[end] != "```":
            end += 1
        if end == len(guide):
            problems.append(f"{where}: the code block is not closed")
            break
        if guide[start:end] != region and not write:
            problems.append(f"{where}: the block differs from {path}: {name}; the source has:\n" + "\n".join(region))
        out.extend(region)
        out.append("```")
        i = end + 1
    for path, regions in files.items():
        for name in regions:
            if (path, name) not in quoted:
                problems.append(f"{guide_path}: the region {name} of {path} is not quoted")
    if write:
        with open(guide_path, "w", encoding="utf-8") as target:
            target.write("\n".join(out))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
