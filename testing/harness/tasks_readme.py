#!/usr/bin/env python3
"""tasks_readme: checks that a program's README lists its tasks.

    tasks_readme.py REPLAY FOLDER

Its section "Try changing it" must list the tasks in the order of tasks.tsv, as
testing/harness/TASKS.md shows: each item the task's title in bold, its hint, and
"The place: `FIND` in FILE.", word for word, so that the page's "Show me where"
finds the place. The tasks are read by the transcript player (replay --tasks),
the one reader of tasks.tsv.
"""
import json
import re
import subprocess
import sys
from pathlib import Path


def section(readme, title):
    match = re.search(rf'^## {re.escape(title)}\n(.*?)(?=^## |\Z)', readme, re.M | re.S)
    return match.group(1) if match else None


def main():
    replay, folder = sys.argv[1], Path(sys.argv[2])
    tasks = json.loads(subprocess.run([replay, '--tasks', str(folder)], check=True,
                                      capture_output=True, text=True).stdout)['tasks']
    text = section((folder / 'README.md').read_text(encoding='utf-8'), 'Try changing it')
    if text is None:
        print(f'{folder}/README.md has no section "## Try changing it"')
        return 1
    items = re.findall(r'^(\d+)\. (.*?)(?=^\d+\. |^\S|\Z)', text, re.M | re.S)
    faults = []
    if len(items) != len(tasks):
        faults.append(f'it lists {len(items)} items, tasks.tsv has {len(tasks)} tasks')
    for number, (task, (mark, item)) in enumerate(zip(tasks, items), start=1):
        item = ' '.join(item.split())
        expected = (f'**{task["title"]}** {task["hint"]} '
                    f'The place: `{task["find"]}` in {task["file"]}.')
        if mark != str(number) or item != expected:
            faults.append(f'item {number} is not\n  {number}. {expected}\nbut\n  {mark}. {item}')
    for fault in faults:
        print(f'{folder}/README.md, "Try changing it": {fault}')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
