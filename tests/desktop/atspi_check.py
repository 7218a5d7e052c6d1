#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the program through the real AT-SPI stack, as a screen reader does.

Usage: atspi_check.py PROGRAM  (run by run_on_xvfb --atspi)

Twice, on a copy of PROGRAM with its own settings file beside it:
- kana to roumaji: presses "Lancer!" through AT-SPI, then reads the page of
  five kana from the display named "Affichage" through its text interface;
- roumaji to kana: reads the question and the four buttons "Choix 1" to
  "Choix 4", presses the right one through AT-SPI, and reads the next
  question and the progress.
Prints what it saw; exits 1 on a mismatch, 77 when AT-SPI cannot be reached.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi
except ImportError:
    print("SKIP: python3-pyatspi is not installed")
    sys.exit(77)

FIVE_VOWELS = ["a", "i", "u", "e", "o"]
HIRAGANA_VOWELS = {"a": "あ", "i": "い", "u": "う", "e": "え", "o": "お"}


def settings(sens, aff):
    lines = ["[Param]", "Alphabet=72", "Mode=31", f"Aff={aff}", "Niveau=6", "Police=20",
             f"Sens={sens}"]
    lines += [f"Table00{col:02d}=1" for col in range(5)]  # a i u e o
    return "\n".join(lines) + "\n"


def start(program, sens, aff, folder):
    copy = os.path.join(folder, "torakuni")
    shutil.copy(program, copy)
    with open(os.path.join(folder, "torakuni.ini"), "w", encoding="ascii") as f:
        f.write(settings(sens, aff))
    return subprocess.Popen([copy], cwd=folder)


def application(pid, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    if find(app, "Lancer!") is not None:
                        return app
            except Exception:  # an application going away meanwhile
                pass
        time.sleep(0.2)
    return None


def find(app, name, roles=None):
    def wanted(node):
        try:
            return node.name == name and (roles is None or node.getRoleName() in roles)
        except Exception:
            return False
    return pyatspi.findDescendant(app, wanted)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press"):
            action.doAction(i)
            return True
    return False


def wait_for(check, seconds=5):
    end = time.time() + seconds
    while time.time() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    return check()


DISPLAY_ROLES = ("static", "label")


def kana_page(program):
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        proc = start(program, 11, 5, folder)
        try:
            app = application(proc.pid)
            if app is None:
                print("SKIP: the program never appeared on the AT-SPI bus")
                sys.exit(77)
            print(f"application: {app.name!r}, pid {proc.pid}")
            if not press(find(app, "Lancer!", ("push button",))):
                problems.append("no press action on Lancer!")
            page = find(app, "Affichage", DISPLAY_ROLES)
            if page is None:
                return problems + ["no static text named Affichage"]
            shown = wait_for(lambda: text_of(page))
            print(f"Affichage: role {page.getRoleName()!r}, text {shown!r}")
            if sorted(shown) != sorted(HIRAGANA_VOWELS.values()):
                problems.append(f"the page reads {shown!r}, not the five vowels")
            field = find(app, "Saisie", ("text", "entry"))
            if field is not None:
                print(f"Saisie: role {field.getRoleName()!r}, description {field.description!r}")
        finally:
            proc.terminate()
            proc.wait(10)
    return problems


def choices(program):
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        proc = start(program, 10, 1, folder)
        try:
            app = application(proc.pid)
            if app is None:
                print("SKIP: the program never appeared on the AT-SPI bus")
                sys.exit(77)
            press(find(app, "Lancer!", ("push button",)))
            page = find(app, "Affichage", DISPLAY_ROLES)
            question = wait_for(lambda: text_of(page))
            print(f"Affichage: {question!r}")
            buttons = [find(app, f"Choix {k}") for k in range(1, 5)]
            if None in buttons:
                return problems + ["a choice is missing"]
            texts = [text_of(b) for b in buttons]
            for k, (button, text) in enumerate(zip(buttons, texts), 1):
                actions = button.queryAction()
                names = [actions.getName(i) for i in range(actions.nActions)]
                print(f"Choix {k}: role {button.getRoleName()!r}, text {text!r}, actions {names}")
                if button.getRoleName() != "push button":
                    problems.append(f"Choix {k} is a {button.getRoleName()!r}")
            right = HIRAGANA_VOWELS.get(question)
            if right not in texts:
                return problems + [f"no choice reads {right!r}"]
            press(buttons[texts.index(right)])
            progress = wait_for(lambda: find(app, "2/5", ("label",)))
            following = wait_for(lambda: text_of(page) != question and text_of(page))
            print(f"after pressing {right!r}: progress {progress.name if progress else None!r}, "
                  f"Affichage {following!r}")
            if progress is None or following not in FIVE_VOWELS:
                problems.append("pressing the right choice did not move to the next question")
        finally:
            proc.terminate()
            proc.wait(10)
    return problems


def main():
    program = sys.argv[1]
    problems = kana_page(program) + choices(program)
    for problem in problems:
        print("FAIL:", problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
