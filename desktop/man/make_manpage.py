#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes a program's manual page from its own --help, so that the page and the program agree.

    make_manpage.py --program PATH --name NAME --summary TEXT --version V --date D
                    [--include FILE] --output FILE

The --help text is read in blocks separated by blank lines: the "Usage:" line becomes the
synopsis, a block of indented "TERM   description" lines (options, commands) a list of
tagged paragraphs, and any other block a paragraph. Each command of a "Commands:" list adds
a section built from "PROGRAM COMMAND --help". The --include file (roff) is appended as it
stands (FILES, SEE ALSO).
"""

import argparse
import re
import subprocess
import sys

# Two or more spaces separate a term from its description in the help texts.
TERM_GAP = re.compile(r"\S( {2,})\S")


def escape(text: str) -> str:
    """Text as roff shows it literally: backslashes, minus signs for dashes, no control lines."""
    text = text.replace("\\", "\\e").replace("-", "\\-").replace('"', "\\(dq")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def run_help(program: str, arguments: list) -> str:
    result = subprocess.run([program, *arguments, "--help"], capture_output=True, text=True,
                            check=False)
    if result.returncode != 0 or not result.stdout.strip():
        sys.exit(f"{program} {' '.join(arguments)} --help failed ({result.returncode}): "
                 f"{result.stderr.strip()}")
    return result.stdout


def blocks(text: str) -> list:
    """The help text's blocks of lines, blank lines between them dropped."""
    found, current = [], []
    for line in text.splitlines():
        if line.strip():
            current.append(line.rstrip())
        elif current:
            found.append(current)
            current = []
    if current:
        found.append(current)
    return found


def description_column(lines: list) -> int:
    """Where descriptions start in a list: the indent of continuation lines, else the column
    after the widest gap on the first entry (a term may leave a single space before it)."""
    indents = [len(line) - len(line.lstrip()) for line in lines]
    deeper = [indent for indent in indents if indent > min(indents)]
    if deeper:
        return min(deeper)
    for line in lines:
        gap = TERM_GAP.search(line, len(line) - len(line.lstrip()))
        if gap:
            return gap.end(1)
    return 0


def tagged_list(lines: list) -> list:
    """Indented "TERM  description" lines as .TP entries; deeper lines continue the last."""
    column = description_column(lines)
    indent = min(len(line) - len(line.lstrip()) for line in lines)
    out = []
    for line in lines:
        starts_entry = len(line) - len(line.lstrip()) == indent
        if starts_entry:
            term, text = line[:column].strip(), line[column:].strip()
            if column == 0 or (len(line) > column and line[column - 1] != " "):
                term, text = line.strip(), ""
            out += [".TP", ".B " + escape(term)]
            if text:
                out.append(escape(text))
        else:
            out.append(escape(line.strip()))
    return out


def render_blocks(help_blocks: list) -> list:
    out = []
    for block in help_blocks:
        first = block[0]
        if not first.startswith(" ") and first.endswith(":") and len(block) > 1:
            out += [".PP", ".B " + escape(first[:-1])]
            out += tagged_list(block[1:])
        elif all(line.startswith("  ") for line in block):
            out += tagged_list(block)
        else:
            out += [".PP"] + [escape(line.strip()) for line in block]
    return out


def split_usage(text: str) -> tuple:
    """The usage line (without "Usage: ") and the blocks after it."""
    help_blocks = blocks(text)
    first = help_blocks[0]
    if not first[0].startswith("Usage: "):
        sys.exit(f"the help text does not start with a usage line: {first[0]!r}")
    usage = " ".join(line.strip() for line in first)[len("Usage: "):]
    return usage, help_blocks[1:]


def listed_commands(help_blocks: list) -> list:
    """The commands a "Commands:" block names (its entries that are not options)."""
    for block in help_blocks:
        if block[0] == "Commands:":
            words = [line.split()[0] for line in block[1:] if not line[2:3].isspace()]
            return [word for word in words if not word.startswith("-")]
    return []


def synopsis_line(usage: str) -> list:
    program, _, arguments = usage.partition(" ")
    return [".B " + escape(program) + (" " + escape(arguments) if arguments else "")]


def manual_page(args) -> str:
    usage, overview = split_usage(run_help(args.program, []))
    command_pages = [(command, *split_usage(run_help(args.program, [command])))
                     for command in listed_commands(overview)]
    title = args.name.upper()
    out = [
        f'.TH "{escape(title)}" 1 "{args.date}" "{escape(args.name)} {args.version}" '
        '"User Commands"',
        # Options must stay whole: no hyphenation, no stretched lines.
        ".nh",
        ".ad l",
        ".SH NAME",
        f"{escape(args.name)} \\- {escape(args.summary)}",
        ".SH SYNOPSIS",
        *synopsis_line(usage),
    ]
    for _, command_usage, _ in command_pages:
        out += [".br", *synopsis_line(command_usage)]
    out += [".SH DESCRIPTION", *render_blocks(overview)]
    for command, command_usage, command_blocks in command_pages:
        out += [f'.SH "COMMAND {escape(command.upper())}"', *synopsis_line(command_usage),
                *render_blocks(command_blocks)]
    text = "\n".join(out) + "\n"
    if args.include:
        with open(args.include, encoding="utf-8") as include:
            text += include.read()
    return text


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--include")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    page = manual_page(args)
    with open(args.output, "w", encoding="utf-8") as output:
        output.write(page)


if __name__ == "__main__":
    main()
