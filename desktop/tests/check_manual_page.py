#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks a manual page against its program: every option the program's --help mentions must
appear in the page as man shows it, outside the command sections, and every command its
"Commands:" list names must have a section "COMMAND NAME" holding every option of that
command's --help; groff must format the page without a warning.

    check_manual_page.py PAGE PROGRAM
"""

import os
import re
import subprocess
import sys

# An option as the help texts write one: -x or --name, not a dash inside a word (light-on-dark)
# or a number (-11).
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")


def help_text(program: str, command: list) -> str:
    result = subprocess.run([program, *command, "--help"], capture_output=True, text=True,
                            check=True)
    return result.stdout


def listed_commands(overview: str) -> list:
    """The first words of the entries under "Commands:" that are not options."""
    if "Commands:\n" not in overview:
        return []
    block = overview.split("Commands:\n", 1)[1].split("\n\n", 1)[0]
    entries = [line.split()[0] for line in block.splitlines()
               if line.startswith("  ") and not line[2:3].isspace()]
    return [entry for entry in entries if not entry.startswith("-")]


def shown_page(page: str) -> str:
    """The page as a reader sees it, formatting removed; groff's warnings fail the check."""
    environment = dict(os.environ, MANWIDTH="100", LC_ALL="C.UTF-8")
    result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                            env=environment, check=False)
    if result.returncode != 0 or result.stderr.strip():
        sys.exit(f"man cannot show {page} cleanly ({result.returncode}):\n{result.stderr}")
    plain = subprocess.run(["col", "-b"], input=result.stdout, capture_output=True, text=True,
                           check=True).stdout
    # groff may show a minus sign for the page's escaped dashes.
    return plain.replace("\u2212", "-").replace("\u2010", "-")


def sections(shown: str) -> dict:
    """The page's text under each heading (a line that starts in the first column)."""
    found, heading = {}, ""
    for line in shown.splitlines():
        if line[:1].strip():
            heading = line.strip()
        found[heading] = found.get(heading, "") + line + "\n"
    return found


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    page, program = sys.argv[1], sys.argv[2]
    by_heading = sections(shown_page(page))
    overview = "".join(text for heading, text in by_heading.items()
                       if not heading.startswith("COMMAND "))
    missing = []
    # The program's options in the overview, each command's in the section of its own.
    for command in [None] + listed_commands(help_text(program, [])):
        where = overview if command is None else by_heading.get(f"COMMAND {command.upper()}", "")
        if not where:
            missing.append(f"the section of command {command}")
            continue
        shown_options = set(OPTION.findall(where))
        for option in sorted(set(OPTION.findall(help_text(program, [command] if command else [])))):
            if option not in shown_options:
                missing.append(f"{command or os.path.basename(program)} {option}")
    if missing:
        sys.exit(f"{page} lacks: {', '.join(missing)}")
    print(f"{page}: every option of {os.path.basename(program)}'s help is in the page")


if __name__ == "__main__":
    main()
